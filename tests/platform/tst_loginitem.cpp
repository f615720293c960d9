/*
 * Checks the autostart entry the login item writes, both as text and by its effect. The entries go
 * into a fresh temporary folder for each test, apart from one test that uses the real
 * XDG_CONFIG_HOME and is skipped where that could touch an existing entry. The quoting of the
 * program path is checked in three ways: against literal expected text, by reading it back through
 * readExecArguments(), and by having GLib launch the entry. The reader has test rows of its own,
 * since the round trip relies on it. The remaining tests cover how an entry's keys decide the
 * status, and registering and unregistering.
 */
#include "DesktopExecReader.h"
#include "XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Creates the folders above the file first, because an entry path may lie in an autostart folder
// that does not exist yet.
bool writeFile(const QString& path, const QByteArray& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The raw value of the Exec key, exactly as written in the file.
std::optional<QString> rawExecValue(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Takes the first such line in whichever group it stands. That is enough here, since the
        // files read this way are written by the login item.
        if (line.startsWith("Exec=")) {
            return QString::fromUtf8(line.mid(5));
        }
    }
    return std::nullopt;
}

} // namespace

class XdgAutostartLoginItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void registerWritesEntryUnderXdgConfigHome();
    void execValueRoundTrips_data();
    void execValueRoundTrips();
    void execArguments_data();
    void execArguments();
    void entryStartsProgramThroughGio();
    void status_data();
    void status();
    void registerReenablesDisabledEntry();
    void unregisterRemovesEntry();
    void registerFailsWhenFolderCannotBeCreated();

private:
    // Optional so that init() can replace it: emplace() destroys the previous folder, with its
    // contents, before making the next.
    std::optional<QTemporaryDir> m_config;
};

void XdgAutostartLoginItemTest::init()
{
    m_config.emplace();
    QVERIFY(m_config->isValid());
}

// The only test that leaves the config folder to the login item, to check that it follows the
// environment variable. The two skips keep it from running where it would overwrite and then
// delete an entry that is already there.
void XdgAutostartLoginItemTest::registerWritesEntryUnderXdgConfigHome()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty()) {
        QSKIP("XDG_CONFIG_HOME is not set; run this test through ctest");
    }
    const QString expectedPath = configHome + QStringLiteral("/autostart/com.quorvel.app.desktop");
    if (QFileInfo::exists(expectedPath)) {
        QSKIP("An autostart entry exists already; run this test through ctest");
    }

    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quorvel"));
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);
    QVERIFY(item.registerItem());
    QVERIFY(QFileInfo::exists(expectedPath));
    QCOMPARE(item.status(), LoginItem::Status::enabled);

    QFile file(expectedPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArrayLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains("Type=Application"));
    QVERIFY(lines.contains("Name=Quorvel"));
    QVERIFY(lines.contains("Exec=/usr/bin/quorvel"));

    // Also clears up: an entry left behind would make the next run skip this test.
    QVERIFY(item.unregisterItem());
    QVERIFY(!QFileInfo::exists(expectedPath));
}

void XdgAutostartLoginItemTest::execValueRoundTrips_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    // Expected values: quoted when a reserved character occurs, " ` $ \ escaped inside the
    // quotes, then every backslash doubled by the string escaping, and % written as %%.
    QTest::addRow("plain") << "/usr/bin/quorvel"
                           << "/usr/bin/quorvel";
    QTest::addRow("blank") << "/opt/my apps/quorvel"
                           << "\"/opt/my apps/quorvel\"";
    // Traced: `a"b` becomes `a\"b` by the quoting, and doubling the backslash gives `a\\"b`.
    QTest::addRow("double quote") << "/opt/a\"b/quorvel"
                                  << R"("/opt/a\\"b/quorvel")";
    QTest::addRow("dollar") << "/opt/$HOME/quorvel"
                            << R"("/opt/\\$HOME/quorvel")";
    // Both stages double the backslash, so one in the path ends up as four in the file.
    QTest::addRow("backslash") << R"(/opt/a\b/quorvel)"
                               << R"("/opt/a\\\\b/quorvel")";
    QTest::addRow("backtick") << "/opt/a`b/quorvel"
                              << R"("/opt/a\\`b/quorvel")";
    QTest::addRow("single quote") << "/opt/it's/quorvel"
                                  << "\"/opt/it's/quorvel\"";
    // A percent sign alone does not call for quotes; it is only doubled.
    QTest::addRow("percent") << "/opt/100%/quorvel"
                             << "/opt/100%%/quorvel";
    QTest::addRow("field code lookalike") << "/opt/%f/quorvel"
                                          << "/opt/%%f/quorvel";
    // The newline calls for quotes but gets no quoting backslash. The string escaping turns it
    // into `\n`, so there is a single backslash here and the value stays on one line.
    QTest::addRow("newline") << "/opt/a\nb/quorvel"
                             << R"("/opt/a\nb/quorvel")";
    QTest::addRow("all together") << R"(/opt/a b"c$d\e%f/quorvel)"
                                  << R"("/opt/a b\\"c\\$d\\\\e%%f/quorvel")";
    QTest::addRow("non-ASCII") << "/home/zoë/bin/quorvel"
                               << "/home/zoë/bin/quorvel";
}

// The literal comparison pins the exact text, and reading it back shows that the text yields one
// argument equal to the path, blanks and quotes included.
void XdgAutostartLoginItemTest::execValueRoundTrips()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);

    XdgAutostartLoginItem item(program, m_config->path());
    QVERIFY(item.registerItem());
    const std::optional<QString> written = rawExecValue(item.entryPath());
    QVERIFY(written);
    QCOMPARE(*written, exec);
    QCOMPARE(readExecArguments(*written), std::optional(QStringList{program}));
    QCOMPARE(item.status(), LoginItem::Status::enabled);
}

// An empty optional stands for a value the reader must reject, which is different from an empty
// list of arguments.
void XdgAutostartLoginItemTest::execArguments_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<std::optional<QStringList>>("arguments");

    QTest::addRow("several arguments")
        << R"("/opt/a b/quorvel" --flag 50%% "x\\\\y")"
        << std::optional(QStringList{QStringLiteral("/opt/a b/quorvel"), QStringLiteral("--flag"),
                                     QStringLiteral("50%"), QStringLiteral(R"(x\y)")});
    // `\s` turns into a blank before the value is split, so outside quotes it separates arguments
    // like a typed one.
    QTest::addRow("escaped blank separates")
        << R"(quorvel\slist)"
        << std::optional(QStringList{QStringLiteral("quorvel"), QStringLiteral("list")});
    QTest::addRow("unterminated quote") << "\"/opt/a b/quorvel" << std::optional<QStringList>();
    QTest::addRow("field code") << "quorvel %f" << std::optional<QStringList>();
    QTest::addRow("lone percent at end") << "quorvel 5%" << std::optional<QStringList>();
}

void XdgAutostartLoginItemTest::execArguments()
{
    QFETCH(QString, exec);
    QFETCH(std::optional<QStringList>, arguments);

    QCOMPARE(readExecArguments(exec), arguments);
}

// Launches the entry for real, with a small script in place of the program. The script writes the
// path it was started by into a marker file, and that path must match the original character by
// character.
void XdgAutostartLoginItemTest::entryStartsProgramThroughGio()
{
    // A desktop-entry reader of its own: GLib's. It refuses programs whose path holds "%", so
    // that character is left out here.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) {
        QSKIP("gio is not installed");
    }

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // One folder name with blanks, double quotes, a dollar sign, a backslash, backticks and a
    // single quote, so a slip in the escaping of any of them changes the path or stops the launch.
    const QString folder = root.filePath(QStringLiteral(R"(my apps "q" $HOME \x `y` it's)"));
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/quorvel");
    // Kept outside the oddly named folder, because the script puts this path between single quotes
    // and the folder's name contains one.
    const QString marker = root.filePath(QStringLiteral("started"));
    QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.toUtf8() + "'\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    XdgAutostartLoginItem item(program, m_config->path());
    QVERIFY(item.registerItem());

    QProcess launch;
    launch.start(gio, {QStringLiteral("launch"), item.entryPath()});
    QVERIFY(launch.waitForFinished(10000));
    QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
    // The program may still be running after gio has ended, so the marker is polled. A new
    // QFileInfo is made for each try, which avoids a remembered size.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 5000);
    QFile started(marker);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(started.readAll()), program);
}

// Each row adds lines to a minimal valid entry. The status depends on the exact key and on the
// exact value in lower case, with blanks around them ignored, and only within the main group:
// `hidden=true` and `Hidden=True` leave the entry enabled, while `Hidden = true ` disables it.
void XdgAutostartLoginItemTest::status_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("enabled");

    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=quorvel\n";
    QTest::addRow("plain entry") << head << true;
    QTest::addRow("Hidden=true") << head + "Hidden=true\n" << false;
    QTest::addRow("Hidden = true with blanks") << head + "Hidden = true \n" << false;
    QTest::addRow("Hidden=false") << head + "Hidden=false\n" << true;
    QTest::addRow("autostart disabled") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::addRow("autostart enabled") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::addRow("key in other case") << head + "hidden=true\n" << true;
    QTest::addRow("value not a boolean") << head + "Hidden=True\n" << true;
    QTest::addRow("commented out") << head + "# Hidden=true\n" << true;
    QTest::addRow("Hidden=true in another group")
        << head + "[Desktop Action quit]\nName=Quit\nHidden=true\n"
        << true;
    QTest::addRow("disabled before another group")
        << head + "Hidden=true\n[Desktop Action quit]\nName=Quit\n"
        << false;
}

// The file is written directly, not through registerItem(), to cover entries edited by other
// programs. A disabled entry is reported in the same way as one that does not exist.
void XdgAutostartLoginItemTest::status()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, enabled);

    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quorvel"), m_config->path());
    QVERIFY(writeFile(item.entryPath(), entry));
    QCOMPARE(item.status(),
             enabled ? LoginItem::Status::enabled : LoginItem::Status::notRegistered);
}

// Registering has to replace the whole entry: the Hidden line must lose its effect and the old
// Exec value must give way to the current path.
void XdgAutostartLoginItemTest::registerReenablesDisabledEntry()
{
    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quorvel"), m_config->path());
    QVERIFY(writeFile(item.entryPath(), "[Desktop Entry]\nExec=old\nHidden=true\n"));
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);

    QVERIFY(item.registerItem());
    QCOMPARE(item.status(), LoginItem::Status::enabled);
    QCOMPARE(rawExecValue(item.entryPath()), std::optional(QStringLiteral("/usr/bin/quorvel")));
}

// Unregistering succeeds before there is an entry and again after it is gone, so callers need not
// check the status first.
void XdgAutostartLoginItemTest::unregisterRemovesEntry()
{
    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quorvel"), m_config->path());
    QVERIFY(item.unregisterItem());

    QVERIFY(item.registerItem());
    QVERIFY(item.unregisterItem());
    QVERIFY(!QFileInfo::exists(item.entryPath()));
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);
    QVERIFY(item.unregisterItem());
}

// A plain file stands where the config folder should be, so nothing can be created below it.
// Unlike removed write permissions, this also holds when the tests run as root.
void XdgAutostartLoginItemTest::registerFailsWhenFolderCannotBeCreated()
{
    const QString notAFolder = m_config->filePath(QStringLiteral("plain-file"));
    QVERIFY(writeFile(notAFolder, "x"));

    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quorvel"), notAFolder);
    QVERIFY(!item.registerItem());
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);
}

QTEST_GUILESS_MAIN(XdgAutostartLoginItemTest)
#include "tst_loginitem.moc"
