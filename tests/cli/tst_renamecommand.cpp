// Renaming a profile from a terminal while other processes remove, delete, save or change it,
// and a removal refused once it waited: the real quorvel binary on the real stored list and the
// keyring of a private session. No text is left that no project lists, none is lost, and a
// refusal names its true cause.
#include "ImmutableFolder.h"
#include "KeyringControl.h"
#include "LoopRounds.h"
#include "OrphanAccounts.h"
#include "PamWrapperEnvironment.h"
#include "QuorvelProcess.h"
#include "StoredProjects.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Keyring entries are addressed by this service and an account name; the tests use it to remove a
// single text behind quorvel's back.
const QString service = QString::fromUtf16(ProfileStorage::profileService);
// The .env files and the keyring start with this same text, so a profile imported again from its
// file ends up equal to one that was never touched.
const QString fileText = u"A=file\n"_s;

// The escapes are the UTF-8 bytes of the curly quotes U+201C and U+201D, since the results are
// compared with the command's output byte for byte.
QByteArray quoted(const QByteArray& name)
{
    return "\xe2\x80\x9c" + name + "\xe2\x80\x9d";
}

// Read from the environment at each call. It has to be the folder the started quorvel uses, or the
// test would hold a lock that nobody waits for.
QString configFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/com.quorvel.app"_s;
}

QString listPath()
{
    return configFolder() + u"/projects.json"_s;
}

// The list's turn, held by the test as another process holds it.
class HeldTurn
{
public:
    // Does not wait: with LOCK_NB a lock held elsewhere leaves isHeld() false, which callers check
    // before they start a command.
    HeldTurn()
    {
        // open() with O_CREAT creates the file but not its parent folders.
        QDir().mkpath(configFolder());
        // O_CLOEXEC matters twice. A flock lasts as long as any copy of its descriptor is open, so
        // a child that inherited it would keep the turn after release(); and waitsForTurn() would
        // find the lock file among the child's descriptors before the child had opened it itself.
        m_descriptor = ::open(QFile::encodeName(listPath() + u".lock"_s).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        m_held = m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldTurn() { release(); }
    // A copy would close the same descriptor number a second time, by then perhaps another file's.
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;

    bool isHeld() const { return m_held; }
    void release()
    {
        // Closing the descriptor gives up the flock. Setting it to -1 afterwards lets release() be
        // called again, as the destructor does after an early release.
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = -1;
        m_held = false;
    }

private:
    int m_descriptor = -1;
    bool m_held = false;
};

// The process has the lock file open: it is waiting for the turn the test holds, having read
// the list already.
bool waitsForTurn(qint64 pid)
{
    const QString fds = u"/proc/"_s + QString::number(pid) + u"/fd"_s;
    // The links in /proc name the resolved path, so a config folder reached through a symbolic
    // link would not match without this.
    const QString lock = QFileInfo(listPath() + u".lock"_s).canonicalFilePath();
    // QDir::System also lists the descriptors whose link leads to no file, such as pipes. If the
    // process has ended the list is empty and the answer is false, so a caller that polls runs
    // into its timeout.
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget() == lock) {
            return true;
        }
    }
    return false;
}

// Runs the body the given number of times in one shell. The word "sh" after the script becomes $0,
// which makes the quorvel binary $1 and the count $2; the body can use both and $i. It must end
// with a semicolon, because " done" follows it directly.
void startLoop(QProcess& loop, const QString& folder, const QString& body, int rounds,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    detachFromTerminal(loop);
    loop.setProcessEnvironment(environment);
    loop.setWorkingDirectory(folder);
    // With the channels merged, readAll() on the loop returns both streams.
    loop.setProcessChannelMode(QProcess::MergedChannels);
    loop.start(u"/bin/sh"_s, {u"-c"_s, u"for i in $(seq \"$2\"); do "_s + body + u" done"_s,
                              u"sh"_s, TestPaths::quorvelBinary(), QString::number(rounds)});
}

} // namespace

class RenameCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Initialised from m_root.path(), so m_root has to stay declared above it: members are
    // initialised in the order of their declaration.
    StoredProjects m_projects{m_root.path()};
    LibsecretSecretStore m_secrets;
    KeyringControl m_desk;
    // What a command says in a folder that no project holds.
    QByteArray m_outside;

    QStringList accounts() { return storedAccounts(m_secrets); }

    // The leading :: picks the free function; without it the name would mean this method, which
    // takes no arguments.
    QStringList orphanAccounts() { return ::orphanAccounts(m_secrets, m_projects.stored()); }

    // Listed profiles whose text is not in the keyring.
    QStringList lostTexts()
    {
        // A listed profile a of project p without a text gives "p/a". An empty text still counts
        // as present, because only a missing optional is reported.
        QStringList lost;
        for (const Project& project : m_projects.stored()) {
            for (const QString& profile : project.profiles) {
                if (!m_projects.text(project, profile)) {
                    lost.append(project.name + u'/' + profile);
                }
            }
        }
        return lost;
    }

    // "a" and "keep", both with the text of the folder's files, which adding the folder again
    // imports.
    Project project()
    {
        // Only a and keep are listed and stored; b stays free, as it is the name the tests rename
        // to.
        const Project project = m_projects.add(u"p"_s, {u"a"_s, u"keep"_s});
        writeFile(project.path + u"/.env.a"_s, fileText.toUtf8());
        writeFile(project.path + u"/.env.keep"_s, fileText.toUtf8());
        m_projects.storeText(project, u"a"_s, fileText);
        m_projects.storeText(project, u"keep"_s, fileText);
        return project;
    }

    // What a rename may say while other processes change the project.
    bool isTruthful(const Round& round) const
    {
        // A rename has to give exactly one line: silence or a second message fails, whatever the
        // exit status.
        if (round.lines.size() != 1) {
            return false;
        }
        const QByteArray& line = round.lines.first();
        // The loop renames in both directions and a round does not tell which one it was, so
        // either sentence is accepted.
        if (round.status == 0) {
            return line == "Renamed " + quoted("a") + " of p to " + quoted("b") + "." ||
                   line == "Renamed " + quoted("b") + " of p to " + quoted("a") + ".";
        }
        // The lines about a missing profile are compared by their beginning only, as the names
        // listed after it depend on what the other process has done so far. The last alternative
        // covers a rename that began while the project was not listed.
        return round.status == 1 &&
               (line.startsWith("No profile " + quoted("a") + " in p. Profiles: ") ||
                line.startsWith("No profile " + quoted("b") + " in p. Profiles: ") ||
                line == "p already has a profile " + quoted("a") + "." ||
                line == "p already has a profile " + quoted("b") + "." ||
                line == "p was removed meanwhile; nothing was renamed." ||
                line == "Another Quorvel process kept the project list busy; nothing was "
                        "renamed." ||
                line == m_outside);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QVERIFY(m_root.isValid());
        m_projects.clear();
        const QString nowhere = m_projects.folder(u"p"_s);
        QVERIFY(QDir().mkpath(nowhere));
        // The sentence is taken from a real run on an empty list instead of being spelled out
        // here. It must come from a failing command with a single line, which the two checks below
        // make sure of.
        const Outcome outside = runQuorvel({u"rename"_s, u"a"_s, u"b"_s}, nowhere);
        QCOMPARE(outside.status, 1);
        QCOMPARE(outside.err.count('\n'), 1);
        // Drops the newline, because isTruthful() compares lines without one.
        m_outside = outside.err.chopped(1);
        const QString editor = m_root.path() + u"/editor.sh"_s;
        // Stands in for the user's editor: it overwrites the file it is given, so EDIT_VALUE=7
        // leaves "A=7" and a newline.
        writeFile(editor, "#!/bin/sh\nprintf 'A=%s\\n' \"$EDIT_VALUE\" > \"$1\"\n");
        QVERIFY(
            QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Qt Test calls this before each data row too. Texts still in the keyring after the list is
    // cleared are removed one by one, or the next orphanAccounts() would report them.
    void init()
    {
        m_projects.clear();
        for (const QString& stored : accounts()) {
            QVERIFY(m_secrets.remove(service, stored));
        }
    }

    void renameRacing_data()
    {
        QTest::addColumn<QString>("opponent"); // a loop's body: $1 is quorvel, $i the round
        QTest::addRow("removal and adding again")
            << uR"("$1" remove --yes >/dev/null 2>&1; "$1" add . >/dev/null 2>&1;)"_s;
        // Either name may be the current one, so both are deleted. The new a copies keep, which
        // holds fileText, so the text expected at the end stays the same.
        QTest::addRow("deletion and a new profile")
            << uR"("$1" delete a --yes >/dev/null 2>&1; "$1" delete b --yes >/dev/null 2>&1; )"
               uR"("$1" new a --from keep >/dev/null 2>&1;)"_s;
        // The echoed line is the only output of this loop: "saved 7 0" means that the save of
        // round 7 succeeded.
        QTest::addRow("saving the profile")
            << uR"(EDIT_VALUE=$i "$1" edit a >/dev/null 2>&1; echo "saved $i $?";)"_s;
    }

    // Renames back and forth in one process while another removes the project, deletes the
    // profile or saves it: each rename says what it did or why it did nothing, no text is left
    // that no project lists, and every listed profile keeps its text; the last save that
    // succeeded is the text the profile has, under whichever name.
    void renameRacing()
    {
        QFETCH(QString, opponent);
        const Project before = project();
        constexpr int rounds = 30;
        QProcessEnvironment environment =
            withoutPamWrapper(QProcessEnvironment::systemEnvironment());
        // By convention VISUAL goes before EDITOR, so an inherited value could bring up another
        // editor than the script.
        environment.remove(u"VISUAL"_s);
        environment.insert(u"EDITOR"_s, m_root.path() + u"/editor.sh"_s);
        QProcess renames;
        QProcess other;
        startLoop(renames, before.path,
                  uR"("$1" rename a b 2>&1; echo "exit $?"; "$1" rename b a 2>&1; )"
                  uR"(echo "exit $?";)"_s,
                  rounds);
        startLoop(other, before.path, opponent, rounds, environment);
        QVERIFY(renames.waitForFinished(240000));
        QVERIFY(other.waitForFinished(240000));
        const QList<Round> renamed = roundsOf(renames.readAll());
        // Each pass of the loop renames twice, so 30 passes give 60 rounds.
        QCOMPARE(renamed.size(), 2 * rounds);
        for (const Round& round : renamed) {
            QVERIFY2(isTruthful(round), round.lines.join('\n').constData());
        }

        QCOMPARE(orphanAccounts(), QStringList());
        QCOMPARE(lostTexts(), QStringList());
        const QList<Project> stored = m_projects.stored();
        // The removing loop ends each pass by adding the folder again, so one project is expected
        // in every case. It is read anew from the list, as it may no longer equal the one from the
        // start.
        QCOMPARE(stored.size(), 1);
        const Project after = stored.first();
        // Stays the expected text when no save succeeded, and for the two opponents that print
        // nothing.
        QString lastSaved = fileText;
        for (const QByteArray& line : other.readAll().split('\n')) {
            const QByteArrayList words = line.split(' ');
            // "saved 7 0" counts, "saved 8 1" does not. The lines come in the order of the rounds,
            // so the last match is the latest successful save.
            if (words.size() == 3 && words[0] == "saved" && words[2] == "0") {
                lastSaved = u"A="_s + QString::fromLatin1(words[1]) + u'\n';
            }
        }
        for (const QString& profile : after.profiles) {
            // The dereference relies on the check above that no listed profile lacks its text.
            QCOMPARE(*m_projects.text(after, profile), profile == u"keep" ? fileText : lastSaved);
        }
    }

    void refusedRename_data()
    {
        QTest::addColumn<QString>("change"); // made while the rename waits for the list's turn
        QTest::addColumn<QByteArray>("err");
        QTest::addRow("old name gone meanwhile")
            << u"a deleted"_s
            << QByteArray("No profile " + quoted("a") + " in p. Profiles: keep\n");
        QTest::addRow("new name taken meanwhile")
            << u"b added"_s << QByteArray("p already has a profile " + quoted("b") + ".\n");
        QTest::addRow("project removed meanwhile")
            << u"project removed"_s
            << QByteArray("p was removed meanwhile; nothing was renamed.\n");
        QTest::addRow("list kept busy")
            << u"turn kept"_s
            << QByteArray(
                   "Another Quorvel process kept the project list busy; nothing was renamed.\n");
        QTest::addRow("list unwritable")
            << u"unwritable"_s
            << QByteArray("The project list " + QFile::encodeName(listPath()) +
                          " could not be written (no permission to write in " +
                          QFile::encodeName(configFolder()) + "); nothing was changed.\n");
    }

    // A rename that finds, once it has the list's turn, another world than the one it started
    // from renames nothing, says why, and leaves every text where the list says it is.
    void refusedRename()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, err);
        const Project before = project();
        // Just one of these two is set, depending on the row: a folder that cannot be changed, or
        // the held turn.
        std::optional<ImmutableFolder> immutable;
        std::optional<HeldTurn> turn;
        if (change == u"unwritable") {
            // The lock file has to exist before the folder becomes immutable, since no file can be
            // created in it afterwards. The rename can then still open it, and fails at writing
            // the list.
            writeFile(listPath() + u".lock"_s, QByteArray());
            immutable.emplace(configFolder());
            if (!immutable->isSet()) {
                QSKIP("chattr +i is not available on this file system");
            }
        } else {
            turn.emplace();
            QVERIFY(turn->isHeld());
        }
        QProcess rename;
        detachFromTerminal(rename);
        rename.setWorkingDirectory(before.path);
        rename.start(TestPaths::quorvelBinary(), {u"rename"_s, u"a"_s, u"b"_s});
        QVERIFY(rename.waitForStarted());
        if (turn) {
            // Changing the list before this point could let the rename start from the changed
            // list, and its refusal would no longer test what happens after the wait.
            QTRY_VERIFY_WITH_TIMEOUT(waitsForTurn(rename.processId()), 20000);
            Project changed = before;
            if (change == u"a deleted") {
                changed.profiles.removeAll(u"a"_s);
                QVERIFY(
                    m_secrets.remove(service, ProfileStorage::profileAccount(before.id, u"a"_s)));
            } else if (change == u"b added") {
                changed.profiles.append(u"b"_s);
                // A text unlike fileText, so that a rename writing over b would show at the end.
                QVERIFY(m_projects.storeText(before, u"b"_s, u"B=theirs\n"_s));
            }
            XdgPreferenceStore preferences;
            if (change == u"project removed") {
                saveProjects(preferences, {});
                // The texts go with the project; left behind, they would count as orphans that the
                // rename did not cause.
                for (const QString& profile : before.profiles) {
                    QVERIFY(m_secrets.remove(service,
                                             ProfileStorage::profileAccount(before.id, profile)));
                }
            } else if (change != u"turn kept") {
                saveProjects(preferences, {changed});
            }
            // For "turn kept" the lock stays held until the command has ended, so the rename has
            // to give up by itself.
            if (change != u"turn kept") {
                turn->release();
            }
        }
        const Outcome outcome = finish(rename);
        turn.reset();
        // The folder must be writable again before the checks, because a failed one returns at
        // once and the next init() has to clear the list.
        immutable.reset();
        QCOMPARE(outcome.err, err);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);

        QCOMPARE(orphanAccounts(), QStringList());
        QCOMPARE(lostTexts(), QStringList());
        const std::optional<Project> after = m_projects.storedProject(before.id);
        if (change == u"project removed") {
            QVERIFY(!after);
            QCOMPARE(accounts(), QStringList());
            return;
        }
        QVERIFY(after);
        // With "b added" both names are listed, with "a deleted" neither is, and in the other rows
        // a alone remains beside keep.
        QCOMPARE(after->profiles.contains(u"a"_s), change != u"a deleted");
        QCOMPARE(after->profiles.contains(u"b"_s), change == u"b added");
        if (change != u"a deleted") {
            QCOMPARE(m_projects.text(before, u"a"_s), std::optional(fileText));
        }
        if (change == u"b added") {
            QCOMPARE(m_projects.text(before, u"b"_s), std::optional(u"B=theirs\n"_s));
        } else {
            // A rename that copied the text to b before it was refused would be caught here.
            QCOMPARE(m_projects.text(before, u"b"_s), std::nullopt);
        }
    }

    void refusedRemoval_data()
    {
        QTest::addColumn<QString>("change"); // made while the removal waits for the list's turn
        QTest::addColumn<QByteArray>("err");
        QTest::addRow("list kept busy")
            << u"turn kept"_s
            << QByteArray(
                   "Another Quorvel process kept the project list busy; nothing was removed.\n");
        QTest::addRow("keyring locked meanwhile")
            << u"keyring locked"_s
            << QByteArray("The keyring is locked; unlock it and try again.\n");
    }

    // A removal refused once it waited for the list's turn says why, and removes nothing.
    void refusedRemoval()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, err);
        const Project before = project();
        HeldTurn turn;
        QVERIFY(turn.isHeld());
        QProcess removal;
        detachFromTerminal(removal);
        removal.setWorkingDirectory(before.path);
        removal.start(TestPaths::quorvelBinary(), {u"remove"_s, u"--yes"_s});
        QVERIFY(removal.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(waitsForTurn(removal.processId()), 20000);
        if (change == u"keyring locked") {
            // The keyring is locked while the removal waits and the turn is given up only then, so
            // the removal meets the locked keyring after its wait.
            QVERIFY(m_desk.lock());
            turn.release();
        }
        const Outcome outcome = finish(removal);
        turn.release();
        // Unlocked before any comparison: a failed one would return and leave the keyring locked
        // for later tests, and lostTexts() has to read the texts.
        const bool unlocked = change != u"keyring locked" || m_desk.unlock();
        QVERIFY(unlocked);
        QCOMPARE(outcome.err, err);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.status, 1);
        // Compares the whole project, so a removal that dropped just one profile from the list
        // would fail too.
        QCOMPARE(m_projects.storedProject(before.id), std::optional(before));
        QCOMPARE(lostTexts(), QStringList());
        QCOMPARE(orphanAccounts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(RenameCommandTest)
#include "tst_renamecommand.moc"
