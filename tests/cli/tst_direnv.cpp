// The direnv library from the source tree, loaded by Debian's direnv in a throwaway HOME, with
// the real quorvel binary and the keyring of a private session; protected profiles asked for
// on a pseudo-terminal through pam_wrapper (password "correct-horse"). Profiles change through
// a store of the test's own, as the application or another command changes them.
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestStoreServices.h"
#include "XdgPreferenceStore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome runIn(const QString& folder, const QProcessEnvironment& environment, const QString& program,
              const QStringList& arguments)
{
    QProcess process;
    process.setChildProcessModifier([] { ::setsid(); });
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The data folder of the keyring daemon that answers on this session's bus: the folder whose
// login keyring changes when a profile is saved. The test's own XDG_DATA_HOME is another.
QString keyringDataFolder()
{
    const Outcome owner =
        runIn(QDir::currentPath(), QProcessEnvironment::systemEnvironment(), u"gdbus"_s,
              {u"call"_s, u"--session"_s, u"--dest"_s, u"org.freedesktop.DBus"_s,
               u"--object-path"_s, u"/org/freedesktop/DBus"_s, u"--method"_s,
               u"org.freedesktop.DBus.GetConnectionUnixProcessID"_s, u"org.freedesktop.secrets"_s});
    const QRegularExpressionMatch pid =
        QRegularExpression(u"uint32 (\\d+)"_s).match(QString::fromUtf8(owner.out));
    if (!pid.hasMatch()) {
        return QString();
    }
    for (const QByteArray& entry :
         readFile(u"/proc/"_s + pid.captured(1) + u"/environ"_s).split('\0')) {
        if (entry.startsWith("XDG_DATA_HOME=")) {
            return QFile::decodeName(entry.mid(14));
        }
    }
    return QString();
}

// The environment a shell has once it applied what `direnv export json` printed.
QProcessEnvironment applied(QProcessEnvironment environment, const QByteArray& exportJson)
{
    const QJsonObject changes = QJsonDocument::fromJson(exportJson).object();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull()) {
            environment.remove(it.key());
        } else {
            environment.insert(it.key(), it.value().toString());
        }
    }
    return environment;
}

// direnv compares modification times in whole seconds: a change in the second of the last
// load would pass unseen, so the next change waits for the next second.
bool waitForNextSecond()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return QTest::qWaitFor([now] { return QDateTime::currentSecsSinceEpoch() > now; }, 2000);
}

// What a shell on a terminal sees when direnv runs at its prompt: the password prompt, direnv's
// own lines, and what `direnv export json` printed for the shell to apply.
struct TerminalLoad
{
    bool finished = false;
    bool askedPassword = false;
    QByteArray shown;
    QByteArray exportJson;
};

// `direnv export json` on a pseudo-terminal of its own (made by script(1)), the right password
// typed when it is asked for. Its standard output goes to a file, so that the terminal shows
// only what a user would see.
TerminalLoad loadOnTerminal(const QString& folder, const QProcessEnvironment& environment,
                            const QString& outputFile)
{
    QFile::remove(outputFile);
    QProcess process;
    process.setChildProcessModifier([] { ::setsid(); });
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(u"script"_s,
                  {u"-qfec"_s, u"direnv export json > '"_s + outputFile + u"'"_s, u"/dev/null"_s});
    TerminalLoad load;
    const QDeadlineTimer deadline(30000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        load.shown += process.readAll();
        if (!load.askedPassword && load.shown.contains("Password:")) {
            load.askedPassword = true;
            process.write("correct-horse\n");
        }
    }
    load.finished = process.waitForFinished(0) || process.state() == QProcess::NotRunning;
    load.shown += process.readAll();
    load.exportJson = readFile(outputFile);
    return load;
}

} // namespace

class DirenvTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    QProcessEnvironment m_environment;
    Project m_project;

    bool storeStaging(const QString& text)
    {
        return ProfileStorage::keychainWrite(
            m_secrets, text, ProfileStorage::profileAccount(m_project.id, u"staging"_s));
    }

    // A store on the stored list as it is now, as another process of the user's would have.
    static std::unique_ptr<Store> storeOnList()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        return std::make_unique<Store>(testStoreServices(config),
                                       loadPersistedProjects(XdgPreferenceStore(config)));
    }

    // A project of its own with a protected "production" and a plain "qa", whose .envrc loads
    // `loaded`; stored through a store, as `quorvel add` stores it.
    std::optional<Project> addVault(const QString& name, const QByteArray& loaded = "production")
    {
        const QString folder = m_root.filePath(name);
        if (!QDir().mkpath(folder)) {
            return std::nullopt;
        }
        writeFile(folder + u"/.envrc"_s, "use quorvel " + loaded + '\n');
        const std::unique_ptr<Store> store = storeOnList();
        if (!store->addProject(folder)) {
            return std::nullopt;
        }
        const auto added =
            std::find_if(store->projects().cbegin(), store->projects().cend(),
                         [&](const Project& project) { return project.path == folder; });
        if (added == store->projects().cend()) {
            return std::nullopt;
        }
        const Project project = *added;
        if (!store->saveProfile(u"SECRET=first\n"_s, u"production"_s, project.id) ||
            !store->saveProfile(u"QA=first\n"_s, u"qa"_s, project.id)) {
            return std::nullopt;
        }
        if (direnv({u"allow"_s, folder}, m_environment).status != 0) {
            return std::nullopt;
        }
        return store->project(project.id);
    }

    Outcome direnv(const QStringList& arguments, const QProcessEnvironment& environment,
                   const QString& folder = {})
    {
        return runIn(folder.isEmpty() ? m_project.path : folder, environment, u"direnv"_s,
                     arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        if (QStandardPaths::findExecutable(u"direnv"_s).isEmpty()) {
            QSKIP("direnv is not installed (run scripts/install-deps.sh)");
        }
        QVERIFY(m_root.isValid());
        const QString keyringData = keyringDataFolder();
        QVERIFY(!keyringData.isEmpty());
        QVERIFY(QFileInfo::exists(keyringData + u"/keyrings/login.keyring"_s));

        // direnv reads its own direnvrc from the test's config folder; quorvel is found in PATH.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(QDir().mkpath(config + u"/direnv"_s));
        writeFile(config + u"/direnv/direnvrc"_s,
                  "source '" + TestPaths::inSource("packaging/direnvrc").toUtf8() + "'\n");
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"PATH"_s, QFileInfo(TestPaths::quorvelBinary()).path() + u':' +
                                            m_environment.value(u"PATH"_s));
        m_environment.insert(u"XDG_DATA_HOME"_s, keyringData);
        m_environment.remove(u"DIRENV_DIR"_s);
        m_environment.remove(u"DIRENV_WATCHES"_s);
        m_environment.remove(u"DIRENV_DIFF"_s);

        m_project.id = QUuid::createUuid();
        m_project.name = u"app"_s;
        m_project.path = m_root.filePath(u"app"_s);
        m_project.profiles = {u"default"_s, u"staging"_s};
        QVERIFY(QDir().mkpath(m_project.path));
        XdgPreferenceStore preferences;
        saveProjects(preferences, {m_project});
        writeFile(m_project.path + u"/.envrc"_s, "use quorvel staging\n");
        QCOMPARE(direnv({u"allow"_s, m_project.path}, m_environment).status, 0);
    }

    void commandsSeeTheProfile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("plain") << u"staging-value"_s;
        QTest::addRow("quotes and dollar") << u"it's \"$HOME\" `id` \\"_s;
        QTest::addRow("blanks") << u"  a  b  "_s;
    }

    void commandsSeeTheProfile()
    {
        QFETCH(QString, value);
        QVERIFY(storeStaging(u"NAME='"_s + value + u"'\n"_s));
        const Outcome outcome =
            direnv({u"exec"_s, m_project.path, u"printenv"_s, u"NAME"_s}, m_environment);
        QVERIFY2(outcome.status == 0, outcome.err.constData());
        QCOMPARE(outcome.out, value.toUtf8() + '\n');
    }

    // A saved profile shows at the next prompt: its stamp is watched.
    void reloadsWhenAProfileIsSaved()
    {
        QVERIFY(storeStaging(u"NAME=before\n"_s));
        const Outcome loaded = direnv({u"export"_s, u"json"_s}, m_environment);
        QVERIFY2(loaded.status == 0, loaded.err.constData());
        const QProcessEnvironment shell = applied(m_environment, loaded.out);
        QCOMPARE(shell.value(u"NAME"_s), u"before"_s);
        QCOMPARE(direnv({u"export"_s, u"json"_s}, shell).out.trimmed(), QByteArray());

        QVERIFY(waitForNextSecond());
        QVERIFY(storeOnList()->saveProfile(u"NAME=after\n"_s, u"staging"_s, m_project.id));
        const Outcome reloaded = direnv({u"export"_s, u"json"_s}, shell);
        QCOMPARE(applied(shell, reloaded.out).value(u"NAME"_s), u"after"_s);
    }

    // A profile renamed away is noticed too, and fails loudly.
    void reloadsWhenTheProfileIsRenamed()
    {
        QVERIFY(storeStaging(u"NAME=listed\n"_s));
        const Outcome loaded = direnv({u"export"_s, u"json"_s}, m_environment);
        const QProcessEnvironment shell = applied(m_environment, loaded.out);
        QCOMPARE(shell.value(u"NAME"_s), u"listed"_s);

        QVERIFY(waitForNextSecond());
        QVERIFY(storeOnList()->renameProfile(u"staging"_s, u"stage"_s, m_project.id));
        const Outcome reloaded = direnv({u"export"_s, u"json"_s}, shell);
        QVERIFY(storeOnList()->renameProfile(u"stage"_s, u"staging"_s, m_project.id));
        QVERIFY2(reloaded.err.contains("No profile \xe2\x80\x9cstaging\xe2\x80\x9d in app."),
                 reloaded.err.constData());
        QVERIFY(!applied(shell, reloaded.out).contains(u"NAME"_s));
    }

    // Once the profile is there again, the project list's change loads it.
    void aProfileNotFoundLoadsOnceItIsListed()
    {
        QVERIFY(storeOnList()->renameProfile(u"staging"_s, u"stage"_s, m_project.id));
        const Outcome failed = direnv({u"export"_s, u"json"_s}, m_environment);
        QVERIFY2(failed.err.contains("No profile \xe2\x80\x9cstaging\xe2\x80\x9d in app."),
                 failed.err.constData());
        const QProcessEnvironment shell = applied(m_environment, failed.out);

        QVERIFY(waitForNextSecond());
        QVERIFY(storeOnList()->renameProfile(u"stage"_s, u"staging"_s, m_project.id));
        QVERIFY(storeStaging(u"NAME=back\n"_s));
        const Outcome reloaded = direnv({u"export"_s, u"json"_s}, shell);
        QCOMPARE(applied(shell, reloaded.out).value(u"NAME"_s), u"back"_s);
    }

    // A removed project's profiles load no more.
    void reloadsWhenTheProjectIsRemoved()
    {
        const std::optional<Project> vault = addVault(u"removed"_s, "qa");
        QVERIFY(vault);
        const Outcome loaded = direnv({u"export"_s, u"json"_s}, m_environment, vault->path);
        QVERIFY2(loaded.status == 0, loaded.err.constData());
        const QProcessEnvironment shell = applied(m_environment, loaded.out);
        QCOMPARE(shell.value(u"QA"_s), u"first"_s);

        QVERIFY(waitForNextSecond());
        QVERIFY(storeOnList()->deleteProfile(u"production"_s, vault->id));
        const Outcome afterDelete = direnv({u"export"_s, u"json"_s}, shell, vault->path);
        QCOMPARE(afterDelete.out.trimmed(), QByteArray());
        QVERIFY(QCoro::waitFor(storeOnList()->removeProject(vault->id)));
        const Outcome reloaded = direnv({u"export"_s, u"json"_s}, shell, vault->path);
        QVERIFY2(reloaded.err.contains("direnv: loading"), reloaded.err.constData());
        QVERIFY(!applied(shell, reloaded.out).contains(u"QA"_s));
    }

    // The stamp's path gives away no profile name, asks no password, and is the same each time;
    // only a listed profile has one.
    void stampOfAProfile()
    {
        QUORVEL_REQUIRE_PAM_WRAPPER();
        const std::optional<Project> vault = addVault(u"stamped"_s);
        QVERIFY(vault);
        const QString quorvel = TestPaths::quorvelBinary();
        const Outcome first = runIn(vault->path, m_environment, quorvel,
                                    {u"export"_s, u"--stamp"_s, u"production"_s});
        QVERIFY2(first.status == 0, first.err.constData());
        QCOMPARE(first.err, QByteArray());
        const QString stamp = QString::fromLocal8Bit(first.out.trimmed());
        QVERIFY2(!stamp.contains(u"production"_s), qPrintable(stamp));
        const QFileInfo file(stamp);
        QVERIFY(file.isFile());
        QCOMPARE(file.size(), 0);
        const QFile::Permissions othersMay = QFile::ReadGroup | QFile::WriteGroup |
                                             QFile::ExeGroup | QFile::ReadOther |
                                             QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(file.path()).permissions() & othersMay, QFile::Permissions());
        QCOMPARE(
            runIn(vault->path, m_environment, quorvel, {u"export"_s, u"production"_s, u"--stamp"_s})
                .out,
            first.out);
        const Outcome other =
            runIn(vault->path, m_environment, quorvel, {u"export"_s, u"--stamp"_s, u"qa"_s});
        QVERIFY(other.status == 0 && other.out != first.out);

        const Outcome missing =
            runIn(vault->path, m_environment, quorvel, {u"export"_s, u"--stamp"_s, u"nope"_s});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.out, QByteArray());
        QVERIFY2(missing.err.contains("No profile \xe2\x80\x9cnope\xe2\x80\x9d in stamped."),
                 missing.err.constData());
    }

    // What changes elsewhere loads nothing again: no second password prompt.
    void protectedProfileStaysLoaded_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("another project added") << u"add"_s;
        QTest::addRow("another project's profile saved") << u"other project"_s;
        QTest::addRow("another project removed") << u"remove"_s;
        QTest::addRow("the project's other profile saved") << u"other profile"_s;
        QTest::addRow("the project's other profile renamed") << u"rename other"_s;
        QTest::addRow("the project's other profile protected") << u"protect other"_s;
    }

    void protectedProfileStaysLoaded()
    {
        QFETCH(QString, change);
        QUORVEL_REQUIRE_PAM_WRAPPER();
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const std::optional<Project> vault = addVault(u"stays-"_s + tag);
        QVERIFY(vault);
        const QString output = m_root.filePath(u"export.json"_s);
        const TerminalLoad loaded = loadOnTerminal(vault->path, m_environment, output);
        QVERIFY2(loaded.finished && loaded.askedPassword, loaded.shown.constData());
        const QProcessEnvironment shell = applied(m_environment, loaded.exportJson);
        QCOMPARE(shell.value(u"SECRET"_s), u"first"_s);

        QVERIFY(waitForNextSecond());
        const std::unique_ptr<Store> store = storeOnList();
        if (change == u"add"_s) {
            QVERIFY(QDir().mkpath(m_root.filePath(u"added-"_s + tag)));
            QVERIFY(store->addProject(m_root.filePath(u"added-"_s + tag)));
        } else if (change == u"other project"_s) {
            QVERIFY(store->saveProfile(u"NAME=elsewhere\n"_s, u"default"_s, m_project.id));
        } else if (change == u"remove"_s) {
            const std::optional<Project> other = addVault(u"gone-"_s + tag);
            QVERIFY(other);
            // Left with no protected profile, it is removed without a password.
            QVERIFY(storeOnList()->deleteProfile(u"production"_s, other->id));
            QVERIFY(QCoro::waitFor(storeOnList()->removeProject(other->id)));
        } else if (change == u"other profile"_s) {
            QVERIFY(store->saveProfile(u"QA=second\n"_s, u"qa"_s, vault->id));
        } else if (change == u"rename other"_s) {
            QVERIFY(store->renameProfile(u"qa"_s, u"qa2"_s, vault->id));
        } else {
            QVERIFY(store->setProtected(true, u"qa"_s, vault->id));
        }

        const TerminalLoad again = loadOnTerminal(vault->path, shell, output);
        QVERIFY2(again.finished, again.shown.constData());
        QVERIFY2(!again.askedPassword, again.shown.constData());
        QVERIFY2(!again.shown.contains("direnv: loading"), again.shown.constData());
        QCOMPARE(again.exportJson.trimmed(), QByteArray());
    }

    // What changes the profile itself loads it again, as it is now.
    void protectedProfileLoadsAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asksPassword");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QByteArray>("said");
        const QByteArray gone = "No profile \xe2\x80\x9cproduction\xe2\x80\x9d in ";
        QTest::addRow("saved") << u"save"_s << true << u"second"_s << QByteArray();
        QTest::addRow("renamed") << u"rename"_s << false << QString() << gone;
        QTest::addRow("deleted") << u"delete"_s << false << QString() << gone;
        QTest::addRow("protection turned off")
            << u"unprotect"_s << false << u"first"_s << QByteArray();
        QTest::addRow("its .env kept as its text")
            << u"keep env"_s << true << u"from-env"_s << QByteArray();
    }

    void protectedProfileLoadsAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, asksPassword);
        QFETCH(QString, secret);
        QFETCH(QByteArray, said);
        QUORVEL_REQUIRE_PAM_WRAPPER();
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const std::optional<Project> vault = addVault(u"again-"_s + tag);
        QVERIFY(vault);
        const QString output = m_root.filePath(u"export.json"_s);
        const TerminalLoad loaded = loadOnTerminal(vault->path, m_environment, output);
        QVERIFY2(loaded.finished && loaded.askedPassword, loaded.shown.constData());
        const QProcessEnvironment shell = applied(m_environment, loaded.exportJson);
        QCOMPARE(shell.value(u"SECRET"_s), u"first"_s);

        QVERIFY(waitForNextSecond());
        const std::unique_ptr<Store> store = storeOnList();
        if (change == u"save"_s) {
            QVERIFY(store->saveProfile(u"SECRET=second\n"_s, u"production"_s, vault->id));
        } else if (change == u"rename"_s) {
            QVERIFY(store->renameProfile(u"production"_s, u"live"_s, vault->id));
        } else if (change == u"delete"_s) {
            QVERIFY(store->deleteProfile(u"production"_s, vault->id));
        } else if (change == u"unprotect"_s) {
            QVERIFY(store->setProtected(false, u"production"_s, vault->id));
        } else {
            QVERIFY(store->switchProfile(u"production"_s, vault->id, true) ==
                    SwitchOutcome::switched);
            writeFile(vault->path + u"/.env"_s, "SECRET=from-env\n");
            QVERIFY(store->saveEnvEdits(vault->id));
        }

        const TerminalLoad again = loadOnTerminal(vault->path, shell, output);
        QVERIFY2(again.finished, again.shown.constData());
        QVERIFY2(again.shown.contains("direnv: loading"), again.shown.constData());
        QCOMPARE(again.askedPassword, asksPassword);
        QVERIFY2(again.shown.contains(said), again.shown.constData());
        const QProcessEnvironment reloaded = applied(shell, again.exportJson);
        QCOMPARE(reloaded.value(u"SECRET"_s), secret);
    }
};

QTEST_GUILESS_MAIN(DirenvTest)
#include "tst_direnv.moc"
