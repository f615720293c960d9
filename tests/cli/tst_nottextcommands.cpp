// A profile whose stored bytes are not UTF-8 (Latin-1, as another program may store it) met by
// every command that reads a profile's text: the real binary, the keyring of a private session,
// a real project folder. Each says what the profile is, changes nothing and starts nothing.
#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "QuorvelProcess.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the real binary against a project whose profile odd is stored in the keyring as Latin-1
// bytes, and checks the message, the exit status and what is left behind. init() rebuilds the
// folder, the saved project list, two keyring items and .env before a test function or data row
// runs, so a test may change them freely. runQuorvel() starts the binary in the project folder
// with an editor that would leave a trace. The tests then read the keyring, .env and the list back
// directly, because a correct message alone would not prove that nothing changed.
const QString quorvel = TestPaths::quorvelBinary();
// "NAME=José", "PRICE=£5" in Latin-1: no UTF-8 reader accepts the é or the £.
const QByteArray latin1Text("NAME=Jos\xe9\nPRICE=\xa3"
                            "5\n");
const QByteArray devText("NAME=dev\n");
// The common start of the refusals, with the curly quotes spelled as UTF-8 bytes. The expected
// messages append the clause that says what the command left undone.
const QByteArray notText = "\xe2\x80\x9C"
                           "odd\xe2\x80\x9D is not text Quorvel can show: its stored bytes are "
                           "not UTF-8";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class NotTextCommandsTest : public QObject
{
    Q_OBJECT

private:
    // Holds the editor script, the project folder and the marker file of the run row. It lives as
    // long as the test object, so the script written once in initTestCase() serves all tests.
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    // The project as init() last saved it. The tests compare the stored list with it, and
    // account() takes its id from here, so it has to be set before the keyring is touched.
    Project m_project;

    QString service() const { return QString::fromUtf16(ProfileStorage::profileService); }
    QString account(const QString& profile) const
    {
        return ProfileStorage::profileAccount(m_project.id, profile);
    }
    QString envPath() const { return m_project.path + u"/.env"_s; }

    Outcome runQuorvel(const QStringList& arguments)
    {
        QProcess process;
        detachFromTerminal(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // By convention VISUAL is preferred to EDITOR, so one inherited from the developer's
        // session could be started in place of the script set below.
        environment.remove(u"VISUAL"_s);
        // An editor that would write a text, so that an edit that opened would show.
        environment.insert(u"EDITOR"_s, m_root.filePath(u"editor.sh"_s));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_project.path);
        process.start(quorvel, arguments);
        // Standard input is at its end from the start, so a command that tried to read an answer
        // would get none instead of waiting.
        process.closeWriteChannel();
        return finish(process);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
        QFile editor(m_root.filePath(u"editor.sh"_s));
        QVERIFY(editor.open(QIODevice::WriteOnly));
        editor.write("#!/bin/sh\nprintf 'NAME=edited\\n' > \"$1\"\n");
        // Closing flushes the script to disk. The binary runs it from another process, which would
        // not see text still held in this object's buffer.
        editor.close();
        QVERIFY(editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The project latin1 with dev active (its text in .env) and odd, stored in Latin-1.
    void init()
    {
        const QString folder = m_root.filePath(u"latin1"_s);
        // Removes what an earlier test or row left in the folder, such as an edited .env.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        m_project = Project{};
        // A new id gives new keyring accounts. An odd2 or copy stored by an earlier test stays
        // under the old id and can't be found by the checks of this one.
        m_project.id = QUuid::createUuid();
        m_project.name = u"latin1"_s;
        m_project.path = folder;
        m_project.profiles = {u"dev"_s, u"odd"_s};
        m_project.active = u"dev"_s;
        XdgPreferenceStore preferences;
        saveProjects(preferences, {m_project});
        QVERIFY(m_secrets.write(service(), account(u"dev"_s), devText));
        QVERIFY(m_secrets.write(service(), account(u"odd"_s), latin1Text));
        // The destructor closes the file when init() returns, so .env is on disk before the test
        // starts the binary. It equals dev's stored text, which means there are no edits to save.
        QFile env(envPath());
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write(devText);
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        // The path that touch would create in the run row. Qt Test calls this function before
        // init(), so the rows may use m_root but not m_project.
        const QString marker = m_root.filePath(u"ran"_s);
        QTest::addRow("run") << QStringList{u"run"_s, u"odd"_s, u"--"_s, u"touch"_s, marker}
                             << notText + "; nothing ran.\n";
        QTest::addRow("switch") << QStringList{u"switch"_s, u"odd"_s}
                                << notText + "; latin1/.env was left as it is.\n";
        QTest::addRow("export") << QStringList{u"export"_s, u"odd"_s}
                                << notText + "; it was left as it is.\n";
        QTest::addRow("diff with .env")
            << QStringList{u"diff"_s, u"odd"_s} << notText + "; it was left as it is.\n";
        QTest::addRow("diff of two profiles")
            << QStringList{u"diff"_s, u"dev"_s, u"odd"_s} << notText + "; it was left as it is.\n";
        QTest::addRow("lint") << QStringList{u"lint"_s, u"odd"_s}
                              << notText + "; it was left as it is.\n";
        QTest::addRow("new from it") << QStringList{u"new"_s, u"copy"_s, u"--from"_s, u"odd"_s}
                                     << notText + "; it was left as it is.\n";
        QTest::addRow("edit") << QStringList{u"edit"_s, u"odd"_s}
                              << notText + "; nothing was opened.\n";
    }

    void refuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);

        const Outcome outcome = runQuorvel(arguments);

        QCOMPARE(outcome.err, message);
        // Standard output has to stay empty as well, so that a script reading the export gets no
        // part of the text.
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        QVERIFY(!QFile::exists(m_root.filePath(u"ran"_s)));
        QCOMPARE(readFile(envPath()), devText);
        QCOMPARE(m_secrets.read(service(), account(u"odd"_s)).secret, std::optional(latin1Text));
        // Matters for the row that makes copy from odd: the refusal has to come before a new item
        // is stored. In the other rows nothing asks for copy.
        QCOMPARE(m_secrets.read(service(), account(u"copy"_s)).secret, std::nullopt);
        XdgPreferenceStore preferences;
        const QList<Project> listed = loadPersistedProjects(preferences).projects;
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().profiles, m_project.profiles);
        QCOMPARE(listed.first().active, m_project.active);
    }

    // With .env's edits to be saved first, a switch that cannot happen keeps none of them.
    void switchWithEditsKeepsThemInEnv()
    {
        // WriteOnly truncates the file, so .env now differs from dev's stored text and
        // --save-edits has something to save.
        QFile env(envPath());
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("NAME=edited\n");
        env.close();

        const Outcome outcome = runQuorvel({u"switch"_s, u"odd"_s, u"--save-edits"_s});

        QCOMPARE(outcome.err, notText + "; latin1/.env was left as it is.\n");
        QCOMPARE(outcome.status, 1);
        QCOMPARE(readFile(envPath()), QByteArray("NAME=edited\n"));
        // dev still has its old text, so odd must be found unreadable before the edits are saved
        // into dev. Saving first and refusing afterwards would fail here.
        QCOMPARE(m_secrets.read(service(), account(u"dev"_s)).secret, std::optional(devText));
        QCOMPARE(m_secrets.read(service(), account(u"odd"_s)).secret, std::optional(latin1Text));
    }

    // A rename moves the stored bytes as they are.
    void renameKeepsItsBytes()
    {
        const Outcome outcome = runQuorvel({u"rename"_s, u"odd"_s, u"odd2"_s});

        QVERIFY2(outcome.status == 0, outcome.err.constData());
        QCOMPARE(m_secrets.read(service(), account(u"odd2"_s)).secret, std::optional(latin1Text));
        QCOMPARE(m_secrets.read(service(), account(u"odd"_s)).secret, std::nullopt);
    }

    // .env's edits are never saved over an active profile whose bytes are not text.
    void editsAreNotSavedOverIt()
    {
        // Makes the unreadable profile the one that .env belongs to, and saves the list again over
        // the one from init(). The edits would now go into odd.
        m_project.active = u"odd"_s;
        XdgPreferenceStore preferences;
        saveProjects(preferences, {m_project});
        QFile env(envPath());
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("NAME=edited\n");
        env.close();

        // The target dev is readable, so the refusal comes from the profile being left and not
        // from the one being switched to.
        const Outcome outcome = runQuorvel({u"switch"_s, u"dev"_s, u"--save-edits"_s});

        QCOMPARE(outcome.err, notText + "; .env's edits were not saved over it.\n");
        QCOMPARE(outcome.status, 1);
        QCOMPARE(readFile(envPath()), QByteArray("NAME=edited\n"));
        QCOMPARE(m_secrets.read(service(), account(u"odd"_s)).secret, std::optional(latin1Text));
        // odd is still active: the switch itself was given up too, not just the saving of the
        // edits.
        QCOMPARE(loadPersistedProjects(preferences).projects.first().active,
                 std::optional(u"odd"_s));
    }

    // Deleting it needs no text: it goes.
    void deleteTakesIt()
    {
        // There is no terminal to ask on, so --yes stands in for the answer.
        const Outcome outcome = runQuorvel({u"delete"_s, u"odd"_s, u"--yes"_s});

        QCOMPARE(outcome.status, 0);
        QCOMPARE(m_secrets.read(service(), account(u"odd"_s)).secret, std::nullopt);
    }
};

// The guiless main needs no display. Q_OBJECT is used inside a .cpp file, so the moc output has to
// be included after the class.
QTEST_GUILESS_MAIN(NotTextCommandsTest)
#include "tst_nottextcommands.moc"
