// quorvel switch as careful as the application: two terminals switching the same project back
// and forth, a .env that differs from the active profile only in its Unicode normalisation, and
// a signal that comes while .env is written. The real quorvel binary, the real stored list and
// the keyring of a private session.
#include "LibsecretSecretStore.h"
#include "LoopRounds.h"
#include "OpenGate.h"
#include "ProjectWarnings.h"
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray quoted(const QByteArray& name)
{
    return "\xe2\x80\x9c" + name + "\xe2\x80\x9d";
}

void git(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"git"_s, arguments);
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
}

// One terminal's loop: the same switch again and again, each time followed by its exit status,
// its two streams in the order it wrote them.
void startLoop(QProcess& loop, const QString& folder, const QString& profile, int rounds)
{
    const QString script = uR"(for i in $(seq "$3"); do "$1" switch "$2" --save-edits 2>&1; )"
                           uR"(echo "exit $?"; done)"_s;
    detachFromTerminal(loop);
    loop.setWorkingDirectory(folder);
    loop.start(u"/bin/sh"_s, {u"-c"_s, script, u"sh"_s, TestPaths::quorvelBinary(), profile,
                              QString::number(rounds)});
}

// Every line a switch may give while another process switches the same project: what it did,
// or why it did nothing.
bool isTruthful(const Round& round, const QByteArray& profile)
{
    if (round.lines.size() != 1) {
        return false;
    }
    const QByteArray& line = round.lines.first();
    if (round.status == 0) {
        return line == "Switched loop/.env to " + quoted(profile) + "." ||
               line == quoted(profile) + " is already active in loop.";
    }
    return round.status == 1 &&
           (line == "loop/.env or its active profile changed meanwhile, and it holds edits; "
                    "nothing was saved or switched." ||
            line == "Another Quorvel process kept the project list busy; nothing was switched.");
}

QStringList temporaryCopies(const QString& folder)
{
    return QDir(folder).entryList({u".env.quorvel-*"_s}, QDir::Files | QDir::Hidden);
}

void restoreDefaultSignals()
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::signal(number, SIG_DFL);
    }
}

} // namespace

class SwitchCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    StoredProjects m_projects{m_root.path()};

    static QString envOf(const Project& project) { return project.path + u"/.env"_s; }

    // A project whose .env holds the active profile's text, with git ignoring it, so that it
    // starts without warnings.
    Project twoProfiles(const QString& name, const QString& defaultText, const QString& otherText)
    {
        const Project project = m_projects.add(name, {u"default"_s, u"other"_s}, u"default"_s);
        m_projects.storeText(project, u"default"_s, defaultText);
        m_projects.storeText(project, u"other"_s, otherText);
        writeFile(envOf(project), defaultText.toUtf8());
        // As a switch leaves it: a switch then has nothing to say of who may read it.
        QFile::setPermissions(envOf(project), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        git(project.path, {u"init"_s, u"-q"_s});
        writeFile(project.path + u"/.gitignore"_s, ".env\n");
        return project;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
    }

    void init() { m_projects.clear(); }

    // One loop switches to default, the other to other, both saving edits: what one process
    // just wrote is never taken for edits and saved into the profile the other left.
    void twoTerminalsSwitchBackAndForth()
    {
        const QString defaultText = u"WHO=default\n"_s;
        const QString otherText = u"WHO=other\nONLY=other\n"_s;
        const Project project = twoProfiles(u"loop"_s, defaultText, otherText);
        constexpr int rounds = 100;

        QProcess toDefault;
        QProcess toOther;
        startLoop(toDefault, project.path, u"default"_s, rounds);
        startLoop(toOther, project.path, u"other"_s, rounds);
        QVERIFY(toDefault.waitForFinished(240000));
        QVERIFY(toOther.waitForFinished(240000));

        for (auto [loop, profile] : {std::pair{&toDefault, QByteArray("default")},
                                     std::pair{&toOther, QByteArray("other")}}) {
            const QByteArray output = loop->readAllStandardOutput();
            const QList<Round> done = roundsOf(output);
            QCOMPARE(done.size(), rounds);
            for (const Round& round : done) {
                QVERIFY2(isTruthful(round, profile), output.constData());
            }
        }
        QCOMPARE(m_projects.text(project, u"default"_s), std::optional(defaultText));
        QCOMPARE(m_projects.text(project, u"other"_s), std::optional(otherText));
        const std::optional<Project> stored = m_projects.storedProject(project.id);
        QVERIFY(stored && stored->active);
        QCOMPARE(stored->profiles, project.profiles);
        QCOMPARE(readFile(envOf(project)),
                 (*stored->active == u"default" ? defaultText : otherText).toUtf8());
        QCOMPARE(temporaryCopies(project.path), QStringList{});
    }

    void otherNormalisation_data()
    {
        QTest::addColumn<QString>("profileText"); // the active profile's stored text
        QTest::addColumn<QByteArray>("envBytes");
        QTest::addColumn<bool>("edited");
        const QString composed = u"NAME=caf\u00e9\n"_s;
        const QString decomposed = u"NAME=cafe\u0301\n"_s;
        QTest::addRow("NFD .env, NFC profile") << composed << decomposed.toUtf8() << true;
        QTest::addRow("NFC .env, NFD profile") << decomposed << composed.toUtf8() << true;
        QTest::addRow("the same bytes") << composed << composed.toUtf8() << false;
    }

    // Other bytes are an edit: status warns, the panel's warnings agree, and switch refuses
    // to overwrite them without the user's word.
    void otherNormalisation()
    {
        QFETCH(QString, profileText);
        QFETCH(QByteArray, envBytes);
        QFETCH(bool, edited);
        const Project project = twoProfiles(u"twin"_s, profileText, u"NAME=other\n"_s);
        writeFile(envOf(project), envBytes);

        const Outcome status = runQuorvel({u"status"_s}, project.path);
        QCOMPARE(status.out, edited ? QByteArray("twin: Edited outside Quorvel\n") : QByteArray());
        QCOMPARE(status.status, edited ? 3 : 0);
        LibsecretSecretStore secrets;
        const ProjectWarnings warnings(secrets, u"/usr/bin/git"_s);
        QCOMPARE(warnings.compute({project}, KeyringState::open).value(project.id).edited, edited);
        QCOMPARE(warnings.envFileEdited(project), edited);

        const Outcome refused = runQuorvel({u"switch"_s, u"other"_s}, project.path);
        if (edited) {
            QCOMPARE(refused.status, 1);
            QCOMPARE(refused.out, QByteArray());
            QCOMPARE(refused.err, "twin/.env holds edits that no profile has; add --save-edits to "
                                  "keep them in " +
                                      quoted("default") +
                                      " first, or --discard-edits to replace them.\n");
            QCOMPARE(readFile(envOf(project)), envBytes);
            QCOMPARE(m_projects.storedProject(project.id)->active, std::optional(u"default"_s));
        } else {
            QCOMPARE(refused.status, 0);
            QCOMPARE(readFile(envOf(project)), QByteArray("NAME=other\n"));
            return;
        }

        // Kept, they are the profile's bytes from now on.
        const Outcome saved =
            runQuorvel({u"switch"_s, u"other"_s, u"--save-edits"_s}, project.path);
        QCOMPARE(saved.status, 0);
        QCOMPARE(m_projects.text(project, u"default"_s),
                 std::optional(QString::fromUtf8(envBytes)));
        QCOMPARE(readFile(envOf(project)), QByteArray("NAME=other\n"));
    }

    void signalWhileWriting_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
        QTest::addRow("SIGHUP") << SIGHUP;
    }

    // The signal is sent while the switch opens its temporary copy of the profile: the write
    // completes, the command says so, and then it ends by that signal, no copy left behind.
    void signalWhileWriting()
    {
        QFETCH(int, signalNumber);
        const Project project = twoProfiles(u"sig"_s, u"A=old\n"_s, u"A=new\n"_s);

        OpenGate gate(project.path, ".env.quorvel-",
                      [signalNumber](pid_t pid) { ::kill(pid, signalNumber); });
        if (!gate.isStanding()) {
            QSKIP("holding an open needs fanotify permission events (CAP_SYS_ADMIN)");
        }
        TerminalRun quorvel;
        QVERIFY(quorvel.start({u"switch"_s, u"other"_s}, project.path, restoreDefaultSignals));
        const std::optional<int> waitStatus = quorvel.finish();
        gate.open();
        QVERIFY(gate.held());

        QVERIFY(waitStatus);
        QVERIFY2(WIFSIGNALED(*waitStatus), quorvel.err.constData());
        QCOMPARE(WTERMSIG(*waitStatus), signalNumber);
        QCOMPARE(quorvel.out, "Switched sig/.env to " + quoted("other") + ".\n");
        QCOMPARE(temporaryCopies(project.path), QStringList{});
        QCOMPARE(readFile(envOf(project)), QByteArray("A=new\n"));
        QCOMPARE(m_projects.storedProject(project.id)->active, std::optional(u"other"_s));
    }
};

QTEST_GUILESS_MAIN(SwitchCommandTest)
#include "tst_switchcommand.moc"
