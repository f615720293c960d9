// The command line as a user meets it: the real quorvel binary, real project list files, the
// real keyring of a private session and PAM through pam_wrapper (password "correct-horse").
#include "CommandLine.h"
#include "TestEnvironment.h"
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

const QByteArray usage =
    "usage: quorvel list                       profiles of the project you're in (* = active)\n"
    "       quorvel run <profile> -- <cmd\xe2\x80\xa6>    run <cmd> with that profile's variables, "
    "without touching .env";
const QByteArray notInside =
    "Not inside an Quorvel project. Add this folder from the Quorvel menu first.\n";
const QByteArray cancelled = "Touch ID was cancelled; nothing ran.\n";

Outcome finish(QProcess& process)
{
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Starts the child in a new session so that it has no controlling terminal, whatever the
// terminal of whoever runs the tests.
void detachFromTerminal(QProcess& process)
{
    process.setChildProcessModifier([] { ::setsid(); });
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    QList<Project> m_projects;

    QString dir(const QString& relative) const { return m_root.path() + u'/' + relative; }

    Project& addProject(const QString& relative, const QStringList& profiles,
                        std::optional<QString> active = std::nullopt)
    {
        QDir().mkpath(dir(relative));
        Project project;
        project.id = QUuid::createUuid();
        project.name = QDir(dir(relative)).dirName();
        project.path = dir(relative);
        project.profiles = profiles;
        project.active = std::move(active);
        m_projects.append(project);
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
        return m_projects.last();
    }

    void storeText(const Project& project, const QString& profile, const QString& text)
    {
        QVERIFY(ProfileStorage::keychainWrite(m_secrets, text,
                                              ProfileStorage::profileAccount(project.id, profile)));
    }

    Outcome quorvel(const QStringList& arguments, const QString& workingDirectory,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        detachFromTerminal(process);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingDirectory);
        process.start(QStringLiteral(QUORVEL_BINARY), arguments);
        process.closeWriteChannel();
        return finish(process);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QVERIFY(m_root.isValid());
    }

    void init()
    {
        m_projects.clear();
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
    }

    void otherWordsAreNotClaimed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("nothing") << QStringList{};
        QTest::addRow("LIST") << QStringList{u"LIST"_s};
        QTest::addRow("List") << QStringList{u"List"_s};
        QTest::addRow("ls") << QStringList{u"ls"_s};
        QTest::addRow("--version") << QStringList{u"--version"_s};
        QTest::addRow("an option before list") << QStringList{u"-psn_0_1"_s, u"list"_s};
    }

    void otherWordsAreNotClaimed()
    {
        QFETCH(QStringList, arguments);
        QList<QByteArray> storage{QByteArray("quorvel")};
        for (const QString& argument : arguments)
            storage.append(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        QCOMPARE(handleCommandLine(static_cast<int>(storage.size()), argv.data()), std::nullopt);
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("help") << QStringList{u"help"_s};
        QTest::addRow("--help") << QStringList{u"--help"_s};
        QTest::addRow("-h with more words") << QStringList{u"-h"_s, u"list"_s, u"x"_s};
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        const Outcome outcome = quorvel(arguments, m_root.path());
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out, usage + '\n');
        QCOMPARE(outcome.err, QByteArray());
    }

    void usageColumns()
    {
        const QStringList lines = usageText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].indexOf(u"profiles"), 42);
        QCOMPARE(lines[1].indexOf(u"run <cmd>"), 42);
    }

    void list_data()
    {
        QTest::addColumn<QString>("workingDirectory");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<QByteArray>("expectedErr");
        QTest::addColumn<int>("expectedStatus");
        QTest::addRow("project folder") << u"w/app"_s
                                        << QByteArray("app\n  default\n* staging\n  production\n")
                                        << QByteArray() << 0;
        QTest::addRow("deep below, with further words")
            << u"w/app/src/lib"_s << QByteArray("app\n  default\n* staging\n  production\n")
            << QByteArray() << 0;
        QTest::addRow("nested resolves innermost") << u"w/app/inner/x"_s
                                                   << QByteArray("inner\n  only\n")
                                                   << QByteArray() << 0;
        QTest::addRow("textual prefix is not containment")
            << u"w/app-old"_s << QByteArray() << notInside << 1;
        QTest::addRow("through a symbolic link") << u"link-to-app/src"_s
                                                 << QByteArray("app\n  default\n* staging\n  production\n")
                                                 << QByteArray() << 0;
        QTest::addRow("empty profiles") << u"w/empty"_s << QByteArray("empty\n") << QByteArray()
                                        << 0;
        QTest::addRow("active not among profiles") << u"w/stale"_s
                                                   << QByteArray("stale\n  a\n  b\n")
                                                   << QByteArray() << 0;
        QTest::addRow("outside every project") << u"elsewhere"_s << QByteArray() << notInside
                                               << 1;
    }

    void list()
    {
        QFETCH(QString, workingDirectory);
        QFETCH(QByteArray, expectedOut);
        QFETCH(QByteArray, expectedErr);
        QFETCH(int, expectedStatus);
        addProject(u"w/app"_s, {u"default"_s, u"staging"_s, u"production"_s}, u"staging"_s);
        addProject(u"w/app/inner"_s, {u"only"_s});
        addProject(u"w/app"_s, {u"duplicate"_s}); // same folder twice: the first wins
        addProject(u"w/empty"_s, {});
        addProject(u"w/stale"_s, {u"a"_s, u"b"_s}, u"gone"_s);
        for (const QString& folder : {u"w/app/src/lib"_s, u"w/app/inner/x"_s, u"w/app-old"_s,
                                      u"elsewhere"_s})
            QDir().mkpath(dir(folder));
        QFile::link(dir(u"w/app"_s), dir(u"link-to-app"_s));

        const QStringList arguments = QTest::currentDataTag() == QByteArray("deep below, with further words")
                                          ? QStringList{u"list"_s, u"extra"_s, u"words"_s}
                                          : QStringList{u"list"_s};
        const Outcome outcome = quorvel(arguments, dir(workingDirectory));
        QCOMPARE(outcome.out, expectedOut);
        QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(outcome.status, expectedStatus);
        QDir(dir(u"w"_s)).removeRecursively();
        QFile::remove(dir(u"link-to-app"_s));
        QDir(dir(u"elsewhere"_s)).removeRecursively();
    }

    void listWithoutStoredList()
    {
        QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(u"com.quorvel.app/projects.json"_s));
        const Outcome outcome = quorvel({u"list"_s}, m_root.path());
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.err, notInside);
    }

    void runFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("insideProject");
        QTest::addColumn<QByteArray>("expectedErr");
        const QByteArray profiles = "Profiles: default, staging, production, empty-slot\n";
        QTest::addRow("run alone") << QStringList{u"run"_s} << true << usage + '\n';
        QTest::addRow("no command, even outside")
            << QStringList{u"run"_s, u"staging"_s} << false
            << "quorvel run staging needs a command\n\n" + usage + '\n';
        QTest::addRow("only a separator")
            << QStringList{u"run"_s, u"staging"_s, u"--"_s} << true
            << "quorvel run staging needs a command\n\n" + usage + '\n';
        QTest::addRow("outside every project")
            << QStringList{u"run"_s, u"nope"_s, u"--"_s, u"true"_s} << false << notInside;
        QTest::addRow("unknown profile")
            << QStringList{u"run"_s, u"nope"_s, u"--"_s, u"true"_s} << true
            << "No profile \xe2\x80\x9cnope\xe2\x80\x9d in app. " + profiles;
        QTest::addRow("separator in place of the profile")
            << QStringList{u"run"_s, u"--"_s, u"true"_s} << true
            << "No profile \xe2\x80\x9c--\xe2\x80\x9d in app. " + profiles;
        QTest::addRow("listed but nothing stored")
            << QStringList{u"run"_s, u"empty-slot"_s, u"--"_s, u"true"_s} << true
            << "No profile \xe2\x80\x9c" "empty-slot\xe2\x80\x9d in app. " + profiles;
        QTest::addRow("a second separator is the command")
            << QStringList{u"run"_s, u"staging"_s, u"--"_s, u"--"_s, u"true"_s} << true
            << QByteArray("quorvel: --: No such file or directory\n");
        QTest::addRow("program not found")
            << QStringList{u"run"_s, u"staging"_s, u"--"_s, u"no-such-program-here"_s} << true
            << QByteArray("quorvel: no-such-program-here: No such file or directory\n");
        QTest::addRow("protected, no terminal")
            << QStringList{u"run"_s, u"production"_s, u"--"_s, u"touch"_s, u"ran"_s} << true
            << cancelled;
    }

    void runFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, insideProject);
        QFETCH(QByteArray, expectedErr);
        const Project project = addProject(
            u"app"_s, {u"default"_s, u"staging"_s, u"production"_s, u"empty-slot"_s});
        storeText(project, u"staging"_s, u"A=1\n"_s);
        storeText(project, u"production"_s, u"A=2\n"_s);
        QDir().mkpath(dir(u"outside"_s));

        const QString cwd = insideProject ? project.path : dir(u"outside"_s);
        const Outcome outcome = quorvel(arguments, cwd);
        QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        QVERIFY(!QFile::exists(cwd + u"/ran"_s));
        QDir(project.path).removeRecursively();
    }

    void runSetsVariables()
    {
        const Project project = addProject(u"vars"_s, {u"default"_s});
        storeText(project, u"default"_s,
                  u"# comment\nexport QUOTED=\"two words\"\nSINGLE='it''s'\nDUP=first\nDUP=second\n"
                  u"HOME=/from/profile\nUNI=caf\u00e9\r\nEMPTY=\n"_s);
        const Outcome outcome = quorvel(
            {u"run"_s, u"default"_s, u"--"_s, u"sh"_s, u"-c"_s,
             u"printf '%s|' \"$QUOTED\" \"$SINGLE\" \"$DUP\" \"$HOME\" \"$UNI\" \"${EMPTY-unset}\" "
             u"\"$1\"; exit 7"_s,
             u"sh"_s, u"--"_s},
            project.path);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out,
                 QByteArray("two words|it''s|second|/from/profile|caf\xc3\xa9||--|"));
        QCOMPARE(outcome.status, 7);
    }

    void runWithoutSeparator()
    {
        const Project project = addProject(u"nosep"_s, {u"default"_s});
        storeText(project, u"default"_s, u"GREETING=hi\n"_s);
        const Outcome outcome =
            quorvel({u"run"_s, u"default"_s, u"sh"_s, u"-c"_s, u"echo $GREETING"_s}, project.path);
        QCOMPARE(outcome.out, QByteArray("hi\n"));
        QCOMPARE(outcome.status, 0);
    }

    void commandInheritsOnlyCallersDescriptors()
    {
        const Project project = addProject(u"fds"_s, {u"default"_s});
        storeText(project, u"default"_s, u"A=1\n"_s);
        const QStringList listDescriptors{u"sh"_s, u"-c"_s, u"cd /proc/self/fd && echo *"_s};

        QProcess direct;
        detachFromTerminal(direct);
        direct.start(listDescriptors.first(), listDescriptors.mid(1));
        const Outcome baseline = finish(direct);
        QCOMPARE(baseline.status, 0);

        const Outcome viaRun =
            quorvel(QStringList{u"run"_s, u"default"_s, u"--"_s} + listDescriptors, project.path);
        QCOMPARE(viaRun.status, 0);
        QCOMPARE(viaRun.out, baseline.out);
    }

    void legacyTextMovesBeforeTheCommandRuns()
    {
        const Project project = addProject(u"legacy"_s, {u"default"_s});
        const QString account = ProfileStorage::profileAccount(project.id, u"default"_s);
        const QString legacy = QString::fromUtf16(ProfileStorage::legacyProfileService);
        QVERIFY(m_secrets.write(legacy, account, "OLD=moved\n"));

        const Outcome outcome = quorvel(
            {u"run"_s, u"default"_s, u"--"_s, u"sh"_s, u"-c"_s, u"echo $OLD"_s}, project.path);
        QCOMPARE(outcome.out, QByteArray("moved\n"));
        QCOMPARE(m_secrets.read(legacy, account).secret, std::nullopt);
        QCOMPARE(m_secrets.read(QString::fromUtf16(ProfileStorage::profileService), account).secret,
                 std::optional(QByteArray("OLD=moved\n")));
    }

    void unreachableKeyringFailsFast()
    {
        const Project project = addProject(u"nobus"_s, {u"default"_s});
        storeText(project, u"default"_s, u"A=1\n"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome =
            quorvel({u"run"_s, u"default"_s, u"--"_s, u"true"_s}, project.path, environment);
        QVERIFY2(timer.elapsed() < 10000, "a missing keyring must not hang the command");
        QCOMPARE(outcome.err,
                 QByteArray("The keyring can't be reached; start it and try again.\n"));
        QCOMPARE(outcome.status, 1);
    }

    void lockedKeyringRefusesWithoutPrompt()
    {
        // A keyring session of its own: locking the shared one would disturb other tests.
        const QString script = uR"(set -e
id=7D444840-9DC0-11D1-B245-5FFDCE74FAD2
mkdir -p "$HOME/p" "$XDG_CONFIG_HOME/com.quorvel.app"
printf '[{"id":"%s","name":"p","path":"%s","profiles":["default"]}]' $id "$HOME/p" \
  > "$XDG_CONFIG_HOME/com.quorvel.app/projects.json"
printf 'A=1\n' | secret-tool store --label=x service com.quorvel.app account $id/default
cd "$HOME/p"
"$1" run default -- sh -c 'echo "unlocked $A"'
gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
  --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']"
set +e
"$1" run default -- sh -c 'echo "locked $A"'
echo "status $?"
)"_s;
        QProcess process;
        detachFromTerminal(process);
        process.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/with-test-keyring.sh"),
                      {u"sh"_s, u"-c"_s, script, u"sh"_s, QStringLiteral(QUORVEL_BINARY)});
        process.closeWriteChannel();
        const Outcome outcome = finish(process);
        QVERIFY2(outcome.out.contains("unlocked 1\n"), outcome.err.constData());
        QVERIFY(!outcome.out.split('\n').contains("locked 1"));
        QVERIFY(outcome.out.endsWith("status 1\n"));
        QVERIFY(outcome.err.split('\n').contains("The keyring is locked; unlock it and try again."));
        // The bus starts the desktop's unlock prompt on demand; nobody asked for it.
        QVERIFY2(!outcome.err.contains("Prompter"), outcome.err.constData());
    }

    void protectedProfileOnTerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("runs");
        QTest::addRow("right password") << QByteArray("correct-horse\n") << true;
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << false;
        QTest::addRow("end of input") << QByteArray("\x04") << false;
    }

    void protectedProfileOnTerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, runs);
        const Project project = addProject(u"prot"_s, {u"production"_s});
        storeText(project, u"production"_s, u"SECRET=s3cret\n"_s);

        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QByteArray terminalName = ::ptsname(master);

        QProcess process;
        process.setChildProcessModifier([terminalName] {
            ::setsid();
            const int terminal = ::open(terminalName.constData(), O_RDWR);
            ::ioctl(terminal, TIOCSCTTY, 0);
        });
        process.setWorkingDirectory(project.path);
        process.start(QStringLiteral(QUORVEL_BINARY),
                      {u"run"_s, u"production"_s, u"--"_s, u"sh"_s, u"-c"_s,
                       u"echo ran with $SECRET"_s});
        process.closeWriteChannel();

        QByteArray seen;
        QElapsedTimer timer;
        timer.start();
        while (!seen.contains("Password:") && timer.elapsed() < 10000) {
            char buffer[256];
            pollfd poll{master, POLLIN, 0};
            if (::poll(&poll, 1, 100) > 0) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0)
                    seen.append(buffer, n);
            }
        }
        QVERIFY2(seen.contains("Password:"), seen.constData());
        QVERIFY(seen.contains("run sh with \xe2\x80\x9cproduction\xe2\x80\x9d of prot"));
        QCOMPARE(::write(master, typed.constData(), static_cast<size_t>(typed.size())),
                 typed.size());

        const Outcome outcome = finish(process);
        ::close(master);
        if (runs) {
            QCOMPARE(outcome.out, QByteArray("ran with s3cret\n"));
            QCOMPARE(outcome.err, QByteArray());
            QCOMPARE(outcome.status, 0);
        } else {
            QCOMPARE(outcome.out, QByteArray());
            QCOMPARE(outcome.err, cancelled);
            QCOMPARE(outcome.status, 1);
        }
        QVERIFY(!seen.contains("s3cret"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
