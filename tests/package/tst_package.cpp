// The Debian package as apt would install it: built by CPack from this build folder, checked by
// lintian and the desktop tools, and unpacked to run the programs it holds.
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Status stays -1 unless the program ran to a normal exit, so a check for 0 also fails when it is
// missing, crashes or times out.
struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs one program to its end and collects both output channels apart. Any failure to run yields
// an empty Outcome with status -1, so the reason for it is not in err.
Outcome execute(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The child sees the end of its input at once, so a tool that reads standard input cannot hang
    // waiting for it.
    process.closeWriteChannel();
    // A program that could not be started lands here too, since waitForFinished() is false for it.
    // The limit of 240000 ms holds for each program, not for the whole test; Qt's default of 30
    // seconds would apply without it.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString projectVersion()
{
    QFile cmakeLists(TestPaths::inSource("CMakeLists.txt"));
    if (!cmakeLists.open(QIODevice::ReadOnly)) {
        return {};
    }
    // "project(Quorvel VERSION 1.4.2 ..." gives "1.4.2". Without a match captured(1) is empty, the
    // same result as for an unreadable file, and initTestCase() stops on it.
    return QRegularExpression(uR"(project\(Quorvel VERSION ([0-9.]+))"_s)
        .match(QString::fromUtf8(cmakeLists.readAll()))
        .captured(1);
}

// Ends in a slash so that a file name can be appended directly; for x86_64-linux-gnu it is
// /usr/lib/x86_64-linux-gnu/quorvel/.
const QString privateFolder =
    u"/usr/lib/"_s + QString::fromUtf8(TestPaths::multiarch) + u"/quorvel/"_s;

} // namespace

// initTestCase() builds and unpacks the package once, and the other slots only read the results
// through the members. Qt Test runs it before any other slot, the _data slots included, so those
// may use m_version as well. If it fails or skips, none of the tests run.
class PackageTest : public QObject
{
    Q_OBJECT

private:
    // Holds the built package and the unpacked tree, and removes both from disk when the test
    // object is destroyed.
    QTemporaryDir m_work;
    QString m_deb;
    QString m_version;
    QString m_unpacked;

    // The path must start with a slash, as m_unpacked has none at its end: /usr/bin/quorvel
    // becomes root/usr/bin/quorvel below the work folder.
    QString unpacked(const QString& path) const { return m_unpacked + path; }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the whole class. No slot calls dpkg-shlibdeps directly; CPack needs it
        // to derive the library dependencies that controlFields() looks for.
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian",
                                 "desktop-file-validate", "appstreamcli"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QSKIP(qPrintable(u"needs "_s + QString::fromLatin1(tool)));
            }
        }
        QVERIFY(m_work.isValid());
        m_version = projectVersion();
        QVERIFY(!m_version.isEmpty());

        const Outcome built =
            execute(u"cpack"_s, {u"--config"_s, TestPaths::inBuild("CPackConfig.cmake"), u"-G"_s,
                                 u"DEB"_s, u"-B"_s, m_work.path()});
        QVERIFY2(built.status == 0, built.out + built.err);
        const QStringList debs = QDir(m_work.path()).entryList({u"*.deb"_s}, QDir::Files);
        // The folder is new for each run, so an older package cannot be counted. A second one,
        // such as a split component, fails here instead of leaving it to chance which is tested.
        QCOMPARE(debs.size(), 1);
        m_deb = m_work.filePath(debs.first());

        m_unpacked = m_work.filePath(u"root"_s);
        // Extraction only writes the files: it runs no maintainer scripts and needs no root. The
        // unpacked files may therefore belong to the user running the test, which is why
        // contents() reads owners from the archive listing instead.
        const Outcome extracted = execute(u"dpkg-deb"_s, {u"-x"_s, m_deb, m_unpacked});
        QVERIFY2(extracted.status == 0, extracted.err);
    }

    void fileNameHasVersionAndArchitecture()
    {
        // dpkg ends its answer with a newline, hence the trimming below. With version 1.4.2 on
        // amd64 the name must be quorvel_1.4.2_amd64.deb; if dpkg fails, the architecture is empty
        // and the comparison fails.
        const Outcome architecture = execute(u"dpkg"_s, {u"--print-architecture"_s});
        QCOMPARE(
            QFileInfo(m_deb).fileName(),
            u"quorvel_%1_%2.deb"_s.arg(m_version, QString::fromUtf8(architecture.out).trimmed()));
    }

    void contents_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        const QString icons = u"/usr/share/icons/hicolor/"_s;
        // Paths are absolute as on the installed system, and modes are written the way the listing
        // prints them. The two modules carry no execute bit, since loading a shared library does
        // not need one.
        const QList<std::pair<QString, QString>> files{
            {u"/usr/bin/quorvel"_s, u"-rwxr-xr-x"_s},
            {privateFolder + u"quorvel-app.so"_s, u"-rw-r--r--"_s},
            {privateFolder + u"quorvel-desktop.so"_s, u"-rw-r--r--"_s},
            {u"/usr/share/applications/com.quorvel.app.desktop"_s, u"-rw-r--r--"_s},
            {icons + u"scalable/apps/com.quorvel.app.svg"_s, u"-rw-r--r--"_s},
            {u"/usr/share/metainfo/com.quorvel.app.metainfo.xml"_s, u"-rw-r--r--"_s},
            {u"/etc/pam.d/quorvel"_s, u"-rw-r--r--"_s},
            {u"/usr/share/man/man1/quorvel.1.gz"_s, u"-rw-r--r--"_s},
            {u"/usr/share/bash-completion/completions/quorvel"_s, u"-rw-r--r--"_s},
            {u"/usr/share/zsh/vendor-completions/_quorvel"_s, u"-rw-r--r--"_s},
            {u"/usr/share/fish/vendor_completions.d/quorvel.fish"_s, u"-rw-r--r--"_s},
            {u"/usr/share/quorvel/direnvrc"_s, u"-rw-r--r--"_s},
            {u"/usr/share/doc/quorvel/copyright"_s, u"-rw-r--r--"_s},
            {u"/usr/share/doc/quorvel/changelog.gz"_s, u"-rw-r--r--"_s},
        };
        for (const auto& [path, mode] : files) {
            QTest::addRow("%s", qPrintable(path)) << path << mode;
        }
        // Keep these sizes the same as in pngIconsHaveTheSizeOfTheirFolder(), which opens the same
        // files. Both places of %1 take the size, so 16 gives 16x16.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString path = icons + u"%1x%1/apps/com.quorvel.app.png"_s.arg(size);
            QTest::addRow("%s", qPrintable(path)) << path << u"-rw-r--r--"_s;
        }
    }

    // Every file as dpkg-deb lists it: a regular file of root with its mode. /usr/bin/quorvel
    // is no link: the launch-at-login entry names the running executable with links resolved,
    // and must name /usr/bin/quorvel.
    void contents()
    {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        const Outcome listing = execute(u"dpkg-deb"_s, {u"-c"_s, m_deb});
        QCOMPARE(listing.status, 0);
        // Matches one whole line: mode, owner, size, date, time, then the path after a dot. A
        // symbolic link is listed with " -> target" after its path, so the closing $ rejects it.
        // The path is escaped because its dots would otherwise match any character.
        const QRegularExpression line(
            u"^(\\S+) root/root +\\d+ \\S+ \\S+ \\.%1$"_s.arg(QRegularExpression::escape(path)),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(listing.out));
        QVERIFY2(match.hasMatch(), qPrintable(path + u" is not in the package"_s));
        QCOMPARE(match.captured(1), mode);
    }

    void pngIconsHaveTheSizeOfTheirFolder()
    {
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(
                unpacked(u"/usr/share/icons/hicolor/%1x%1/apps/com.quorvel.app.png"_s.arg(size)));
            // An image that is missing or cannot be decoded has size 0x0, so this check covers
            // that too.
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    void pamFileIsAConffile()
    {
        QTemporaryDir control;
        QCOMPARE(execute(u"dpkg-deb"_s, {u"-e"_s, m_deb, control.path()}).status, 0);
        QFile file(control.filePath(u"conffiles"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comparison is exact, so a further conffile fails as well as a missing one. dpkg
        // keeps an administrator's changes to a conffile on upgrade, which matters for a PAM
        // service.
        QCOMPARE(file.readAll(), QByteArray("/etc/pam.d/quorvel\n"));
    }

    // Libraries come from the binaries; a keyring and git are recommended, not required.
    void controlFields()
    {
        const Outcome fields =
            execute(u"dpkg-deb"_s, {u"-f"_s, m_deb, u"Version"_s, u"Depends"_s, u"Recommends"_s});
        QCOMPARE(fields.status, 0);
        const QString text = QString::fromUtf8(fields.out);
        // The newline closes the version: 1.4 does not pass for 1.4.2, nor does 1.4.2 with a
        // revision behind it.
        QVERIFY2(text.contains(u"Version: "_s + m_version + u'\n'), qPrintable(text));
        for (const QString& library : {u"libc6"_s, u"libqt6core6"_s, u"libqt6widgets6"_s,
                                       u"libsecret-1-0"_s, u"libpam0g"_s}) {
            // The dot does not match a newline, so the library must stand on the Depends line
            // itself. The opening parenthesis demands a version bound, as in "libpam0g (>= 1.0)".
            QVERIFY2(text.contains(QRegularExpression(u"Depends: .*\\b"_s + library + u" \\("_s)),
                     qPrintable(text));
        }
        // The pattern also fixes the order: gnome-keyring has to come before git in the field.
        QVERIFY2(text.contains(QRegularExpression(u"Recommends: .*gnome-keyring.*\\bgit\\b"_s)),
                 qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression(u"Depends: .*(gnome-keyring|\\bgit\\b)"_s)),
                 qPrintable(text));
    }

    void versionReachesTheTexts_data()
    {
        // The pattern column is a template: versionReachesTheTexts() puts the escaped version in
        // place of %1.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pattern");
        QTest::addRow("man page") << u"/usr/share/man/man1/quorvel.1.gz"_s
                                  << u"^\\.TH QUORVEL 1 \"[0-9-]+\" \"Quorvel %1\""_s;
        QTest::addRow("changelog")
            << u"/usr/share/doc/quorvel/changelog.gz"_s << u"^quorvel \\(%1\\) "_s;
        QTest::addRow("AppStream") << u"/usr/share/metainfo/com.quorvel.app.metainfo.xml"_s
                                   << u"<release version=\"%1\" date=\"[0-9-]+\"/>"_s;
    }

    void versionReachesTheTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, pattern);
        // With -f and -c together gzip copies input that is not compressed unchanged, so the same
        // call reads the .gz files and the plain XML.
        const Outcome text = execute(u"gzip"_s, {u"-dcf"_s, unpacked(path)});
        QCOMPARE(text.status, 0);
        // Escaping turns 1.4.2 into 1\.4\.2, so the dots match only dots. The multiline option
        // lets ^ match at the start of any line, not just of the text.
        const QRegularExpression expected(pattern.arg(QRegularExpression::escape(m_version)),
                                          QRegularExpression::MultilineOption);
        QVERIFY2(expected.match(QString::fromUtf8(text.out)).hasMatch(), text.out.left(400));
    }

    // No error; warnings are shown in the log, where the closing note of a change lists them.
    void lintianFindsNoError()
    {
        const Outcome lintian =
            execute(u"lintian"_s, {u"--fail-on"_s, u"error"_s, u"--display-info"_s, m_deb});
        qInfo("lintian:\n%s", lintian.out.constData());
        QVERIFY2(lintian.status == 0, lintian.out + lintian.err);
        // Looks for error tags at the start of a line only. The first line has no newline before
        // it, so it needs the second check.
        QVERIFY2(!lintian.out.contains("\nE: ") && !lintian.out.startsWith("E: "), lintian.out);
    }

    void desktopFilesValidate_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("path");
        QTest::addRow("desktop entry") << u"desktop-file-validate"_s << QStringList{}
                                       << u"/usr/share/applications/com.quorvel.app.desktop"_s;
        QTest::addRow("AppStream")
            << u"appstreamcli"_s << QStringList{u"validate"_s, u"--no-net"_s, u"--pedantic"_s}
            << u"/usr/share/metainfo/com.quorvel.app.metainfo.xml"_s;
    }

    // Hints (the two main categories asked for) pass; errors and warnings do not.
    void desktopFilesValidate()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, options);
        QFETCH(QString, path);
        // The path goes last, after any subcommand and options; this changes only the local copy
        // of the row's list.
        const Outcome validation = execute(tool, options << unpacked(path));
        const QByteArray report = validation.out + validation.err;
        QVERIFY2(validation.status == 0, report);
        // The report is searched as well as the exit code, because a validator can print a warning
        // and still exit with 0.
        QVERIFY2(!report.contains("error") && !report.contains("warning"), report);
    }

    void unpackedBinaryAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("start");
        QTest::addRow("help") << QStringList{u"help"_s} << QByteArray("usage: quorvel list ");
        // The newline is part of the expected start, so the version has to end there; the other
        // rows fix only the beginning of their output.
        QTest::addRow("--version")
            << QStringList{u"--version"_s} << "quorvel " + m_version.toUtf8() + '\n';
        // Asks the keyring, which only the desktop module of the private folder can.
        QTest::addRow("prune") << QStringList{u"prune"_s}
                               << QByteArray("Every stored text belongs to a project");
    }

    void unpackedBinaryAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, start);
        const Outcome answer = execute(unpacked(u"/usr/bin/quorvel"_s), arguments);
        QCOMPARE(answer.status, 0);
        QVERIFY2(answer.out.startsWith(start), answer.out);
        // Anything on the error channel fails the test, even a mere warning printed beside the
        // right answer and exit code 0.
        QCOMPARE(answer.err, QByteArray());
    }

    // The installed executable loads its module from the private library folder: the tray
    // application inside it takes its instance lock, which nothing before the module does.
    void unpackedApplicationStarts()
    {
        // A runtime folder of its own keeps the lock apart from that of an instance already
        // running in the user's session. It is declared before the process, so on an early return
        // the process is destroyed, and thereby killed, before the folder is removed.
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess application;
        application.setProcessEnvironment(environment);
        application.start(unpacked(u"/usr/bin/quorvel"_s), {});
        QVERIFY(application.waitForStarted());
        const QString lock = runtime.filePath(u"com.quorvel.app.lock"_s);
        // Waits for either event, so an application that exits early ends the wait at once instead
        // of using up the 30 seconds. The checks after it tell the two cases apart: the process
        // must still run and the lock must exist.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(lock) || application.state() == QProcess::NotRunning, 30000);
        const QByteArray errors = application.readAllStandardError();
        QVERIFY2(application.state() == QProcess::Running, errors);
        QVERIFY2(QFileInfo::exists(lock), errors);
        // Asks for an orderly end first and kills after 10 seconds. How the application exits is
        // not part of the test.
        application.terminate();
        if (!application.waitForFinished(10000)) {
            application.kill();
            application.waitForFinished();
        }
    }
};

// Without a GUI application object the test itself needs no display; QImage works without one, and
// the tray application runs as a separate process on the offscreen platform.
QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"
