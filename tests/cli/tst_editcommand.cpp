// `quorvel edit` with a real editor process: a small shell script stands in for the user's
// editor, records where it found the text and how it was protected, and changes it, fails, dies
// or waits as each case needs. The real binary, project list, keyring and files throughout.
#include "LibsecretSecretStore.h"
#include "PamWrapperEnvironment.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "QuorvelProcess.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString quorvel = TestPaths::quorvelBinary();
const QString original = u"A=1\nB=two\n"_s;
const QString changed = u"A=1\nB=three\nC=new\n"_s;

// Writes what it was given to $EDIT_RECORD, then does what $EDIT_ACTION says. "wait" tells the
// test its process id in $EDIT_READY and goes on once $EDIT_GO exists; "type, then wait" changes
// the text first, as a user who typed and has not quit yet.
const QByteArray editorScript = R"sh(#!/bin/sh
file=
for argument in "$@"; do
  printf 'arg:%s\n' "$argument" >> "$EDIT_RECORD"
  file=$argument
done
printf 'mode:%s\n' "$(stat -c %a "$file")" >> "$EDIT_RECORD"
printf 'folder mode:%s\n' "$(stat -c %a "$(dirname "$file")")" >> "$EDIT_RECORD"
case "$EDIT_ACTION" in
  replace) cat "$EDIT_TEXT" > "$file" ;;
  keep) ;;
  fail) exit 3 ;;
  typed-fail) cat "$EDIT_TEXT" > "$file"; exit 3 ;;
  kill) kill -KILL $$ ;;
  segv) kill -SEGV $$ ;;
  binary) printf 'A=\377\n' > "$file" ;;
  latin1) printf 'CAF\311=cr\350me\n' > "$file" ;;
  empty) : > "$file" ;;
  remove) rm "$file" ;;
  litter) cat "$EDIT_TEXT" > "$file"; echo swap > "$file.swp"; mkdir "$(dirname "$file")/backup" ;;
  nest|nest-fail)
    cat "$EDIT_TEXT" > "$file"
    dir=$(dirname "$file")
    mkdir -p "$dir/undo/deeper/still" "$dir/locked" "$dir/closed"
    cat "$file" > "$dir/undo/deeper/still/%staging.env"
    cat "$file" > "$dir/locked/staging.env~"
    cat "$file" > "$dir/.staging.env.swp"
    chmod 500 "$dir/locked"
    chmod 0 "$dir/closed"
    if [ "$EDIT_ACTION" = nest-fail ]; then exit 3; fi ;;
  wait|typed-wait)
    [ "$EDIT_ACTION" = typed-wait ] && cat "$EDIT_TEXT" > "$file"
    echo $$ > "$EDIT_READY.new" && mv "$EDIT_READY.new" "$EDIT_READY"
    # Gives up after a minute, so that a test that failed before saying go leaves no process.
    tries=0
    while [ ! -e "$EDIT_GO" ] && [ $tries -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
    cat "$EDIT_TEXT" > "$file" ;;
esac
)sh";

// The defaults stand for a run that timed out. A test that expects a normal end then fails on
// exited, and one that expects a signal fails on status, since -1 is no signal's number.
struct EditOutcome
{
    bool exited = false; // false when it ended by a signal or did not end
    int status = -1;     // exit status, or the signal's number
    QByteArray out;
    QByteArray err;
};

EditOutcome finishEdit(QProcess& process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(30000)) {
        return {};
    }
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return {exited, process.exitCode(), process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Replacing a file by renaming another over it gives the path a new inode, so an equal number
// before and after shows that .env was not swapped, even for one with the same text. A failed stat
// gives 0.
ino_t inodeOf(const QString& path)
{
    // The struct keyword is needed here, as the function stat() hides the type of the same name.
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The folders an edit leaves under the runtime folder; none once every edit is over, unless it
// kept a text it could not save.
QStringList editFolders()
{
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
        .entryList({u"quorvel-edit-*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

int modeOf(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
}

// Gone, or ended and waiting for a parent to collect it.
bool hasEnded(pid_t process)
{
    QFile stat(u"/proc/"_s + QString::number(process) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state == "Z" || state == "X";
}

// The accounts of every keyring item of the profile service, however they came there.
QStringList keyringAccounts()
{
    QProcess search;
    // secret-tool with the sanitizer's runtime preloaded does not end after its answer.
    search.setProcessEnvironment(withoutPamWrapper(QProcessEnvironment::systemEnvironment()));
    search.start(u"secret-tool"_s, {u"search"_s, u"--all"_s, u"service"_s, u"com.quorvel.app"_s});
    if (!search.waitForFinished(20000)) {
        return {u"<secret-tool did not answer>"_s};
    }
    QStringList accounts;
    // secret-tool writes the attributes to standard error.
    const QString found = QString::fromUtf8(search.readAllStandardError());
    for (const QString& line : found.split(u'\n')) {
        if (line.startsWith(u"attribute.account = "_s)) {
            accounts.append(line.mid(20));
        }
    }
    return accounts;
}

const char* const openQuote = "\xe2\x80\x9c";
const char* const closeQuote = "\xe2\x80\x9d";

// The line's “ and ” as typed in a test's table: "<" and ">".
QByteArray quoted(const char* line)
{
    return QByteArray(line).replace('<', openQuote).replace('>', closeQuote);
}

// The options the known editors are started with, ahead of the user's own.
const QString vimSettings = u"set noswapfile nobackup nowritebackup noundofile"_s;
const QStringList vimOptions{u"-i"_s,     u"NONE"_s, u"-n"_s,    u"--cmd"_s,
                             vimSettings, u"-c"_s,   vimSettings};
const QString nvimSettings = vimSettings + u" shada="_s;
const QStringList nvimOptions{u"-i"_s,      u"NONE"_s, u"-n"_s,     u"--cmd"_s,
                              nvimSettings, u"-c"_s,   nvimSettings};
const QStringList nanoOptions{u"--ignorercfiles"_s};
const QStringList emacsOptions{
    u"--no-init-file"_s, u"--no-site-file"_s, u"--eval"_s,
    u"(setq make-backup-files nil backup-inhibited t auto-save-default nil create-lockfiles nil "
    u"auto-save-list-file-prefix nil)"_s};

// Every file below the folder that holds the bytes, however deep.
QStringList filesHolding(const QString& folder, const QByteArray& bytes)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (readFile(file).contains(bytes)) {
            found.append(file);
        }
    }
    return found;
}

// Restores a variable of this process when the test ends, however it ends.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : m_name(name), m_was(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet) {
            qputenv(m_name, m_was);
        } else {
            qunsetenv(m_name);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_was;
    bool m_wasSet;
};

} // namespace

class EditCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    // saveProjects takes the whole list, so projects gather here during a test; init() empties it
    // for the next data row.
    QList<Project> m_projects;
    // The path of the record, not its text. The script creates the file on its first line of
    // output, so its absence shows that no editor opened.
    QString m_record;

    QString path(const QString& name) const { return m_root.filePath(name); }

    Project addProject(const QString& name, const QString& profile, bool active)
    {
        const QString folder = path(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Project project;
        project.id = QUuid::createUuid();
        project.name = name;
        project.path = folder;
        project.profiles = {profile, u"other"_s};
        if (active) {
            project.active = profile;
        }
        m_projects.append(project);
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
        [&] {
            QVERIFY(ProfileStorage::keychainWrite(
                m_secrets, original, ProfileStorage::profileAccount(project.id, profile)));
            QVERIFY(ProfileStorage::keychainWrite(
                m_secrets, u"O=1\n"_s, ProfileStorage::profileAccount(project.id, u"other"_s)));
            writeFile(folder + u"/.env"_s, active ? original.toUtf8() : QByteArray("O=1\n"));
            // As a switch leaves it: a write then has nothing to say of who may read it.
            QVERIFY(QFile::setPermissions(folder + u"/.env"_s,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }();
        return project;
    }

    // Reads the keyring from the test's own process rather than asking the binary, so a saved text
    // is confirmed without relying on what quorvel printed. An optional with no text equals
    // neither of the expected texts.
    std::optional<QString> storedText(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text;
    }

    // Builds on the test's own environment, so quorvel sees the same keyring session and
    // preferences. Every path the script needs is absolute, because it runs in a folder that isn't
    // m_root.
    QProcessEnvironment editorEnvironment(const QString& action) const
    {
        QProcessEnvironment environment =
            withoutPamWrapper(QProcessEnvironment::systemEnvironment());
        // A VISUAL inherited from whoever runs the tests would win over the EDITOR set next, and
        // the recording script would never run.
        environment.remove(u"VISUAL"_s);
        environment.insert(u"EDITOR"_s, path(u"editor.sh"_s));
        environment.insert(u"EDIT_ACTION"_s, action);
        environment.insert(u"EDIT_RECORD"_s, m_record);
        environment.insert(u"EDIT_TEXT"_s, path(u"changed.env"_s));
        environment.insert(u"EDIT_READY"_s, path(u"ready"_s));
        environment.insert(u"EDIT_GO"_s, path(u"go"_s));
        return environment;
    }

    // Starts the edit and returns at once; the caller owns the process and must end with
    // finishEdit. setsid puts quorvel at the head of a session and process group of its own, so
    // its pid is also the group's number and a signal to that group can't reach the test. The new
    // session has no controlling terminal either.
    void startEdit(QProcess& process, const QStringList& arguments, const Project& project,
                   const QProcessEnvironment& environment)
    {
        process.setChildProcessModifier([] { ::setsid(); });
        process.setProcessEnvironment(environment);
        // The arguments name a profile but no project; the working directory is what tells quorvel
        // which project is meant.
        process.setWorkingDirectory(project.path);
        process.start(quorvel, QStringList{u"edit"_s} + arguments);
        // Standard input is at its end from the start, so a read gets end of file instead of
        // hanging until the timeout.
        process.closeWriteChannel();
    }

    // For cases with nothing to do while the editor is open. Those that signal quorvel or touch
    // .env meanwhile call startEdit and finishEdit themselves.
    EditOutcome edit(const QStringList& arguments, const Project& project,
                     const QProcessEnvironment& environment)
    {
        QProcess process;
        startEdit(process, arguments, project, environment);
        return finishEdit(process);
    }

    // The editor's process id once it runs and waits; 0 when it does not come to that.
    pid_t waitForEditor()
    {
        const QString ready = path(u"ready"_s);
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(ready); }, 20000)) {
            return 0;
        }
        return static_cast<pid_t>(readFile(ready).trimmed().toInt());
    }

    // Runs another quorvel command in the project, as a second terminal would.
    EditOutcome runQuorvel(const QStringList& arguments, const Project& project,
                           const QProcessEnvironment& environment)
    {
        QProcess process;
        process.setChildProcessModifier([] { ::setsid(); });
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(project.path);
        process.start(quorvel, arguments);
        process.closeWriteChannel();
        return finishEdit(process);
    }

    // The project as the stored list has it now; none when it is not listed.
    std::optional<Project> storedProject(const QUuid& id) const
    {
        XdgPreferenceStore preferences;
        for (const Project& project : loadPersistedProjects(preferences).projects) {
            if (project.id == id) {
                return project;
            }
        }
        return std::nullopt;
    }

    // The keyring items of the project that its stored entry does not list.
    QStringList unlistedItems(const QUuid& id) const
    {
        const std::optional<Project> project = storedProject(id);
        const QString prefix = ProfileStorage::profileAccount(id, QString());
        QStringList unlisted;
        for (const QString& account : keyringAccounts()) {
            if (account.startsWith(prefix) &&
                (!project || !project->profiles.contains(account.mid(prefix.size())))) {
                unlisted.append(account);
            }
        }
        return unlisted;
    }

    // The record's lines that start with the key, the key taken off.
    QStringList recorded(const QString& key) const
    {
        QStringList values;
        for (const QString& line : QString::fromUtf8(readFile(m_record)).split(u'\n')) {
            if (line.startsWith(key + u':')) {
                values.append(line.mid(key.size() + 1));
            }
        }
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QUORVEL_REQUIRE_PAM_WRAPPER();
        QVERIFY(m_root.isValid());
        m_record = path(u"record"_s);
        writeFile(path(u"editor.sh"_s), editorScript);
        // The script is run by its path, so it needs the execute bit, which a newly written file
        // lacks.
        QVERIFY(QFile::setPermissions(path(u"editor.sh"_s),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(path(u"changed.env"_s), changed.toUtf8());
    }

    void init()
    {
        m_projects.clear();
        QFile::remove(m_record);
        QFile::remove(path(u"record-theirs"_s));
        QFile::remove(path(u"ready"_s));
        QFile::remove(path(u"go"_s));
    }

    // Runs after each row, failed ones included, so every case also checks that no edit folder
    // stays behind in the test's runtime folder.
    void cleanup() { QCOMPARE(editFolders(), QStringList()); }

    void savesTheEditedText_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("action");
        QTest::addRow("active profile") << true << u"replace"_s;
        QTest::addRow("inactive profile") << false << u"replace"_s;
        QTest::addRow("editor leaves files beside it") << true << u"litter"_s;
        QTest::addRow("editor leaves folders of files, some closed") << true << u"nest"_s;
    }

    // The text is in a 0600 file of a fresh 0700 folder under $XDG_RUNTIME_DIR, never in the
    // project; what the editor leaves is stored, .env follows an active profile, and the folder
    // is gone with all the editor put in it.
    void savesTheEditedText()
    {
        QFETCH(bool, active);
        QFETCH(QString, action);
        const Project project = addProject(u"saves"_s, u"staging"_s, active);
        // Used for the inactive profile, where .env must be left alone and not merely be rewritten
        // with equal text.
        const ino_t envBefore = inodeOf(project.path + u"/.env"_s);

        const EditOutcome outcome = edit({u"staging"_s}, project, editorEnvironment(action));
        QCOMPARE(outcome.err, QByteArray());
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out,
                 active ? QByteArray("Saved \xe2\x80\x9cstaging\xe2\x80\x9d of saves and wrote it "
                                     "to saves/.env.\n")
                        : QByteArray("Saved \xe2\x80\x9cstaging\xe2\x80\x9d of saves.\n"));

        const QStringList arguments = recorded(u"arg"_s);
        // EDITOR is a bare path in this test, so the file is the script's only argument.
        QCOMPARE(arguments.size(), 1);
        const QString file = arguments.constFirst();
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY2(file.startsWith(runtime + u"/quorvel-edit-"_s), qPrintable(file));
        QCOMPARE(QFileInfo(file).fileName(), u"staging.env"_s);
        QVERIFY(!file.startsWith(project.path));
        QCOMPARE(recorded(u"mode"_s), QStringList{u"600"_s});
        QCOMPARE(recorded(u"folder mode"_s), QStringList{u"700"_s});
        // path() drops the file's name, so this checks the folder itself, which takes with it
        // whatever the editor put there.
        QVERIFY(!QFileInfo::exists(QFileInfo(file).path()));

        QCOMPARE(storedText(project, u"staging"_s), changed);
        if (active) {
            QCOMPARE(readFile(project.path + u"/.env"_s), changed.toUtf8());
        } else {
            QCOMPARE(readFile(project.path + u"/.env"_s), QByteArray("O=1\n"));
            QCOMPARE(inodeOf(project.path + u"/.env"_s), envBefore);
        }
    }

    void nothingSaved_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("expectedErr");
        QTest::addRow("editor fails")
            << u"fail"_s
            << QByteArray("quorvel edit: the editor exited with status 3; nothing was saved.\n");
        // The shell may say "Killed" first.
        QTest::addRow("editor killed")
            << u"kill"_s
            << QByteArray("quorvel edit: the editor was ended by SIGKILL; nothing was saved.\n");
        QTest::addRow("editor crashed")
            << u"segv"_s
            << QByteArray("quorvel edit: the editor was ended by SIGSEGV; nothing was saved.\n");
        // What was typed before the editor failed is the user's all the same: kept.
        QTest::addRow("editor fails after changing the text")
            << u"typed-fail"_s
            << QByteArray("quorvel edit: the editor exited with status 3; nothing was saved. Your "
                          "text is kept in %1; to save it: quorvel edit --from-file %1 staging\n");
        // The swap, backup and undo files hold the text too: only the kept file stays.
        QTest::addRow("editor fails after leaving folders of files")
            << u"nest-fail"_s
            << QByteArray("quorvel edit: the editor exited with status 3; nothing was saved. Your "
                          "text is kept in %1; to save it: quorvel edit --from-file %1 staging\n");
        QTest::addRow("file removed")
            << u"remove"_s
            << QByteArray("quorvel edit: the edited file is gone or can't be read; nothing was "
                          "saved.\n");
    }

    void nothingSaved()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, expectedErr);
        const Project project = addProject(u"unsaved"_s, u"staging"_s, true);
        const ino_t envBefore = inodeOf(project.path + u"/.env"_s);

        const EditOutcome outcome = edit({u"staging"_s}, project, editorEnvironment(action));
        const QString file = recorded(u"arg"_s).value(0);
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        // The shell that ran the editor may tell of its death first.
        if (action == u"kill" || action == u"segv") {
            QVERIFY2(outcome.err.endsWith(expectedErr), outcome.err.constData());
        } else {
            QCOMPARE(outcome.err, expectedErr.contains("%1")
                                      ? QString::fromUtf8(expectedErr).arg(file).toUtf8()
                                      : expectedErr);
        }
        QCOMPARE(recorded(u"mode"_s), QStringList{u"600"_s});
        if (expectedErr.contains("%1")) {
            QCOMPARE(readFile(file), changed.toUtf8());
            QCOMPARE(modeOf(file), 0600);
            QCOMPARE(QDir(QFileInfo(file).path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
                     QStringList{QFileInfo(file).fileName()});
            QVERIFY(QDir(QFileInfo(file).path()).removeRecursively());
        } else {
            QVERIFY(!QFileInfo::exists(QFileInfo(file).path()));
        }
        QCOMPARE(storedText(project, u"staging"_s), original);
        QCOMPARE(inodeOf(project.path + u"/.env"_s), envBefore);
    }

    // The profile is active, so a needless save would also replace .env and show as a new inode.
    // Leaving the text alone counts as success, with status 0.
    void unchangedTextWritesNothing()
    {
        const Project project = addProject(u"unchanged"_s, u"staging"_s, true);
        const ino_t envBefore = inodeOf(project.path + u"/.env"_s);
        const EditOutcome outcome = edit({u"staging"_s}, project, editorEnvironment(u"keep"_s));
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.out,
                 QByteArray("No changes; \xe2\x80\x9cstaging\xe2\x80\x9d of unchanged stays as it "
                            "was.\n"));
        QCOMPARE(inodeOf(project.path + u"/.env"_s), envBefore);
        QCOMPARE(storedText(project, u"staging"_s), original);
    }

    // While the editor runs: SIGTERM, SIGHUP and a SIGINT sent to quorvel end the editor and
    // everything it started, save nothing, keep what was typed, and end quorvel as the signal
    // does. SIGQUIT is the editor's to act on, as git has it, and quorvel saves what the editor
    // then leaves.
    void signalsWhileEditing_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<bool>("typedFirst");
        QTest::addColumn<bool>("saves");
        QTest::addRow("SIGTERM") << int(SIGTERM) << false << true << false;
        QTest::addRow("SIGHUP") << int(SIGHUP) << false << true << false;
        QTest::addRow("SIGINT to quorvel alone") << int(SIGINT) << false << true << false;
        QTest::addRow("SIGTERM before anything was typed")
            << int(SIGTERM) << false << false << false;
        QTest::addRow("SIGINT to the editor too") << int(SIGINT) << true << false << false;
        QTest::addRow("SIGQUIT to quorvel alone") << int(SIGQUIT) << false << false << true;
    }

    void signalsWhileEditing()
    {
        QFETCH(int, signo);
        QFETCH(bool, toGroup);
        QFETCH(bool, typedFirst);
        QFETCH(bool, saves);
        const Project project = addProject(u"signals"_s, u"staging"_s, true);

        QProcess process;
        startEdit(process, {u"staging"_s}, project,
                  editorEnvironment(typedFirst ? u"typed-wait"_s : u"wait"_s));
        const pid_t editor = waitForEditor();
        QVERIFY(editor > 0);
        const QString file = recorded(u"arg"_s).value(0);
        const QString folder = QFileInfo(file).path();
        QVERIFY(QFileInfo(folder).isDir());
        const pid_t pid = static_cast<pid_t>(process.processId());
        // Started with setsid: quorvel leads the process group its editor runs in.
        QCOMPARE(::kill(toGroup ? -pid : pid, signo), 0);
        if (!saves) {
            // The editor never hears "go": only quorvel can have ended it.
            QVERIFY(process.waitForFinished(20000));
            QVERIFY(hasEnded(editor));
        }
        writeFile(path(u"go"_s), "go");
        const EditOutcome outcome = finishEdit(process);

        if (saves) {
            QCOMPARE(outcome.err, QByteArray());
            QVERIFY(outcome.exited);
            QCOMPARE(outcome.status, 0);
            QCOMPARE(storedText(project, u"staging"_s), changed);
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        QVERIFY(!outcome.exited);
        QCOMPARE(outcome.status, signo);
        QCOMPARE(storedText(project, u"staging"_s), original);
        QCOMPARE(readFile(project.path + u"/.env"_s), original.toUtf8());
        const QString ended = u"quorvel edit: ended by SIG"_s +
                              QString::fromLatin1(::sigabbrev_np(signo)) +
                              u" while the editor ran; nothing was saved."_s;
        if (!typedFirst) {
            QCOMPARE(outcome.err, ended.toUtf8() + '\n');
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        QCOMPARE(outcome.err, QString(ended + u" Your text is kept in %1; to save it: quorvel edit "
                                              u"--from-file %1 staging\n"_s)
                                  .arg(file)
                                  .toUtf8());
        QCOMPARE(readFile(file), changed.toUtf8());
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(folder), 0700);
        QVERIFY(QDir(folder).removeRecursively());
    }

    // Ctrl-C typed on the terminal reaches the editor too, which decides what it means: quorvel
    // does not end because of it, and what the editor had typed is kept once it ends.
    void ctrlCOnTheTerminalIsTheEditors()
    {
        const Project project = addProject(u"ctrlc"_s, u"staging"_s, true);
        const QProcessEnvironment environment = editorEnvironment(u"typed-wait"_s);
        for (const QString& key : environment.keys()) {
            qputenv(key.toLocal8Bit(), environment.value(key).toLocal8Bit());
        }
        qunsetenv("VISUAL");
        TerminalRun run;
        QVERIFY(run.start({u"edit"_s, u"staging"_s}, project.path));
        const pid_t editor = waitForEditor();
        QVERIFY(editor > 0);
        QVERIFY(run.type("\x03"));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), 1);
        QVERIFY(hasEnded(editor));
        const QString file = recorded(u"arg"_s).value(0);
        // Whether the shell that ran the editor died of it or reported it as status 130.
        QCOMPARE(run.err,
                 u"quorvel edit: the editor was ended by SIGINT; nothing was saved. Your text is "
                 u"kept in %1; to save it: quorvel edit --from-file %1 staging\n"_s.arg(file)
                     .toUtf8());
        QCOMPARE(readFile(file), changed.toUtf8());
        QCOMPARE(storedText(project, u"staging"_s), original);
        QVERIFY(QDir(QFileInfo(file).path()).removeRecursively());
    }

    // Another command changes the profile while the editor is open. The save looks again, under
    // the project list's turn, at the list and the stored text: a profile deleted, renamed,
    // replaced by another of its name or saved by someone else is never written over, the typed
    // text is kept privately and the line names the command that saves it. No keyring item is
    // ever left that the project does not list.
    void changedWhileEditing_data()
    {
        QTest::addColumn<QList<QStringList>>("commands");
        QTest::addColumn<QByteArray>("envMeanwhile"); // written before the commands; empty: none
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("line"); // %1: where the text is kept
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("env");

        const QString theirs = u"A=1\nB=theirs\n"_s;
        const QByteArray gone =
            " was deleted or renamed elsewhere while you edited it; nothing was saved. Your text "
            "is kept in %1; to save it into a profile: quorvel edit --from-file %1 <profile>";
        const QByteArray changedElsewhere =
            quoted("<staging> of races was changed elsewhere while you edited it; nothing was "
                   "saved. Your text is kept in %1; to save it over that change: quorvel edit "
                   "--from-file %1 staging");
        QTest::addRow("renamed") << QList<QStringList>{{u"rename"_s, u"staging"_s, u"renamed"_s}}
                                 << QByteArray() << 1 << quoted("<staging> of races") + gone
                                 << QStringList{u"renamed"_s, u"other"_s}
                                 << QStringList{original, u"O=1\n"_s} << original.toUtf8();
        QTest::addRow("deleted") << QList<QStringList>{{u"delete"_s, u"staging"_s, u"--yes"_s}}
                                 << QByteArray() << 1 << quoted("<staging> of races") + gone
                                 << QStringList{u"other"_s} << QStringList{u"O=1\n"_s}
                                 << original.toUtf8();
        QTest::addRow("renamed, the name then reused with the same text")
            << QList<QStringList>{{u"rename"_s, u"staging"_s, u"old"_s},
                                  {u"new"_s, u"staging"_s, u"--from"_s, u"old"_s}}
            << QByteArray() << 1
            << quoted("A profile of races was renamed elsewhere while you edited <staging>, so "
                      "it may not be the same profile any more; nothing was saved. Your text is "
                      "kept in %1; to save it into <staging> all the same: quorvel edit "
                      "--from-file %1 staging")
            << QStringList{u"old"_s, u"other"_s, u"staging"_s}
            << QStringList{original, u"O=1\n"_s, original} << original.toUtf8();
        QTest::addRow("renamed, the name then reused with another text")
            << QList<QStringList>{{u"rename"_s, u"staging"_s, u"old"_s},
                                  {u"new"_s, u"staging"_s, u"--from"_s, u"other"_s}}
            << QByteArray() << 1 << changedElsewhere
            << QStringList{u"old"_s, u"other"_s, u"staging"_s}
            << QStringList{original, u"O=1\n"_s, u"O=1\n"_s} << original.toUtf8();
        QTest::addRow("saved by another quorvel edit")
            << QList<QStringList>{{u"edit"_s, u"staging"_s}} << QByteArray() << 1
            << changedElsewhere << QStringList{u"staging"_s, u"other"_s}
            << QStringList{theirs, u"O=1\n"_s} << theirs.toUtf8();
        QTest::addRow("saved by quorvel switch --save-edits")
            << QList<QStringList>{{u"switch"_s, u"other"_s, u"--save-edits"_s}}
            << QByteArray("EDITED=1\n") << 1 << changedElsewhere
            << QStringList{u"staging"_s, u"other"_s} << QStringList{u"EDITED=1\n"_s, u"O=1\n"_s}
            << QByteArray("O=1\n");
        QTest::addRow("a profile after it renamed")
            << QList<QStringList>{{u"rename"_s, u"other"_s, u"later"_s}} << QByteArray() << 0
            << quoted("Saved <staging> of races and wrote it to races/.env.")
            << QStringList{u"staging"_s, u"later"_s} << QStringList{changed, u"O=1\n"_s}
            << changed.toUtf8();
    }

    void changedWhileEditing()
    {
        QFETCH(QList<QStringList>, commands);
        QFETCH(QByteArray, envMeanwhile);
        QFETCH(int, status);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, profiles);
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, env);
        const Project project = addProject(u"races"_s, u"staging"_s, true);
        writeFile(path(u"theirs.env"_s), "A=1\nB=theirs\n");

        QProcess first;
        startEdit(first, {u"staging"_s}, project, editorEnvironment(u"wait"_s));
        QVERIFY(waitForEditor() > 0);
        if (!envMeanwhile.isEmpty()) {
            writeFile(project.path + u"/.env"_s, envMeanwhile);
        }
        QProcessEnvironment other = editorEnvironment(u"replace"_s);
        other.insert(u"EDIT_TEXT"_s, path(u"theirs.env"_s));
        other.insert(u"EDIT_RECORD"_s, path(u"record-theirs"_s));
        for (const QStringList& command : commands) {
            const EditOutcome ran = runQuorvel(command, project, other);
            QVERIFY2(ran.exited && ran.status == 0, ran.err.constData());
        }
        writeFile(path(u"go"_s), "go");
        const EditOutcome outcome = finishEdit(first);

        const QString kept = recorded(u"arg"_s).value(0);
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, status);
        const QByteArray expected = QString::fromUtf8(line).arg(kept).toUtf8() + '\n';
        QCOMPARE(status == 0 ? outcome.out : outcome.err, expected);
        QCOMPARE(status == 0 ? outcome.err : outcome.out, QByteArray());
        const std::optional<Project> stored = storedProject(project.id);
        QVERIFY(stored);
        QCOMPARE(stored->profiles, profiles);
        for (qsizetype i = 0; i < profiles.size(); ++i) {
            QCOMPARE(storedText(*stored, profiles[i]), texts[i]);
        }
        QCOMPARE(readFile(project.path + u"/.env"_s), env);
        QCOMPARE(unlistedItems(project.id), QStringList());
        if (status == 0) {
            QVERIFY(!QFileInfo::exists(kept));
            return;
        }

        // Kept where only this user can read it, never in the project.
        QCOMPARE(readFile(kept), changed.toUtf8());
        QCOMPARE(modeOf(kept), 0600);
        QCOMPARE(modeOf(QFileInfo(kept).path()), 0700);
        QCOMPARE(QDir(QFileInfo(kept).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(kept).fileName()});
        if (line.endsWith("<profile>")) {
            QVERIFY(QDir(QFileInfo(kept).path()).removeRecursively());
            return;
        }
        // The command the line names saves the kept text, and the kept copy goes then.
        QFile::remove(path(u"go"_s));
        const EditOutcome applied =
            edit({u"--from-file"_s, kept, u"staging"_s}, project, editorEnvironment(u"keep"_s));
        QCOMPARE(applied.err, QByteArray());
        QCOMPARE(applied.status, 0);
        QCOMPARE(storedText(project, u"staging"_s), changed);
        QVERIFY(!QFileInfo::exists(QFileInfo(kept).path()));
        QCOMPARE(unlistedItems(project.id), QStringList());
    }

    // An editor that leaves the file empty would empty the profile and .env: only on the
    // user's word, asked on the terminal; without one, nothing is saved.
    void emptyTextIsConfirmed_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: no terminal
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("no terminal")
            << QByteArray() << 1
            << quoted("quorvel edit: the editor left <staging> of empty empty, and there is no "
                      "terminal to ask whether to save it so; nothing was saved.");
        QTest::addRow("answered yes")
            << QByteArray("y\n") << 0
            << quoted("Saved <staging> of empty and wrote it to empty/.env.");
        QTest::addRow("answered no") << QByteArray("n\n") << 1
                                     << quoted("Nothing was saved; <staging> of empty stays as "
                                               "it was.");
    }

    void emptyTextIsConfirmed()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, line);
        const Project project = addProject(u"empty"_s, u"staging"_s, true);
        const QProcessEnvironment environment = editorEnvironment(u"empty"_s);
        QByteArray out;
        QByteArray err;
        if (answer.isEmpty()) {
            const EditOutcome outcome = edit({u"staging"_s}, project, environment);
            QVERIFY(outcome.exited);
            QCOMPARE(outcome.status, status);
            out = outcome.out;
            err = outcome.err;
        } else {
            for (const QString& key : environment.keys()) {
                qputenv(key.toLocal8Bit(), environment.value(key).toLocal8Bit());
            }
            qunsetenv("VISUAL");
            TerminalRun run;
            QVERIFY(run.start({u"edit"_s, u"staging"_s}, project.path));
            QVERIFY2(run.waitFor(quoted("Save an empty <staging> of empty? [y/N]")),
                     run.shown.constData());
            QVERIFY(run.type(answer));
            const std::optional<int> waited = run.finish();
            QVERIFY(waited && WIFEXITED(*waited));
            QCOMPARE(WEXITSTATUS(*waited), status);
            out = run.out;
            err = run.err;
        }
        QCOMPARE(status == 0 ? out : err, line + '\n');
        QCOMPARE(status == 0 ? err : out, QByteArray());
        const QString saved = status == 0 ? QString() : original;
        QCOMPARE(storedText(project, u"staging"_s), saved);
        QCOMPARE(readFile(project.path + u"/.env"_s), saved.toUtf8());
    }

    // Bytes that are not UTF-8 cannot be stored, but they are what the user typed: kept, and
    // the line says where and how to save them once mended.
    void textThatIsNotUtf8IsKept_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("typed");
        QTest::addRow("Latin-1") << u"latin1"_s << QByteArray("CAF\xc9=cr\xe8me\n");
        QTest::addRow("a byte no text has") << u"binary"_s << QByteArray("A=\xff\n");
    }

    void textThatIsNotUtf8IsKept()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, typed);
        const Project project = addProject(u"latin"_s, u"staging"_s, true);
        const ino_t envBefore = inodeOf(project.path + u"/.env"_s);

        const EditOutcome outcome = edit({u"staging"_s}, project, editorEnvironment(action));
        const QString kept = recorded(u"arg"_s).value(0);
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.err,
                 QString(u"quorvel edit: the edited text is not UTF-8; nothing was saved. Your "
                         u"text is kept in %1; once it is UTF-8: quorvel edit --from-file %1 "
                         u"staging\n"_s)
                     .arg(kept)
                     .toUtf8());
        QCOMPARE(readFile(kept), typed);
        QCOMPARE(modeOf(kept), 0600);
        QCOMPARE(modeOf(QFileInfo(kept).path()), 0700);
        QCOMPARE(storedText(project, u"staging"_s), original);
        QCOMPARE(inodeOf(project.path + u"/.env"_s), envBefore);

        // Mended in the editor that --from-file opens on the kept bytes, it is saved.
        QFile::remove(m_record);
        const EditOutcome mended =
            edit({u"--from-file"_s, kept, u"staging"_s}, project, editorEnvironment(u"replace"_s));
        QCOMPARE(mended.err, QByteArray());
        QCOMPARE(mended.status, 0);
        QCOMPARE(storedText(project, u"staging"_s), changed);
        QVERIFY(!QFileInfo::exists(QFileInfo(kept).path()));
    }

    // Edits in .env that no profile has are never replaced unasked: without a choice the editor
    // does not even open.
    void envEditsAreNotReplacedUnasked_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expectedEnv");
        QTest::addRow("no choice") << QStringList() << QByteArray("EDITED=1\n");
        QTest::addRow("--keep-edits") << QStringList{u"--keep-edits"_s} << QByteArray("EDITED=1\n");
        QTest::addRow("--discard-edits") << QStringList{u"--discard-edits"_s} << changed.toUtf8();
    }

    // The profiles hold the original text and "O=1", so the .env written here matches neither.
    // Both options let the edit be stored and differ only in what becomes of .env.
    void envEditsAreNotReplacedUnasked()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expectedEnv);
        const Project project = addProject(u"edited"_s, u"staging"_s, true);
        writeFile(project.path + u"/.env"_s, "EDITED=1\n");

        const EditOutcome outcome =
            edit(QStringList{u"staging"_s} + options, project, editorEnvironment(u"replace"_s));
        QVERIFY(outcome.exited);
        QCOMPARE(readFile(project.path + u"/.env"_s), expectedEnv);
        if (options.isEmpty()) {
            QCOMPARE(outcome.status, 1);
            QCOMPARE(outcome.err,
                     QByteArray("edited/.env holds edits that no profile has; add --keep-edits to "
                                "leave .env as it is, or --discard-edits to replace them.\n"));
            // No record means the refusal came before the editor, so the user never types a text
            // that then can't be saved.
            QVERIFY(!QFileInfo::exists(m_record));
            QCOMPARE(storedText(project, u"staging"_s), original);
        } else {
            QCOMPARE(outcome.err, QByteArray());
            QCOMPARE(outcome.status, 0);
            QCOMPARE(storedText(project, u"staging"_s), changed);
        }
    }

    // .env edited while the editor was open: the text is saved, .env stays, and it says so.
    void envEditedWhileEditing()
    {
        // .env matches the profile when the edit starts, so no option is asked for. The test
        // changes it between ready and go, which only a second check after the editor ends can
        // notice. Status 1 here doesn't mean that the text was lost: it is stored, but .env no
        // longer follows it.
        const Project project = addProject(u"meanwhile"_s, u"staging"_s, true);
        QProcess process;
        startEdit(process, {u"staging"_s}, project, editorEnvironment(u"wait"_s));
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(path(u"ready"_s)); }, 20000));
        writeFile(project.path + u"/.env"_s, "EDITED=1\n");
        writeFile(path(u"go"_s), "go");
        const EditOutcome outcome = finishEdit(process);
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 1);
        QCOMPARE(
            outcome.err,
            QByteArray("Saved \xe2\x80\x9cstaging\xe2\x80\x9d of meanwhile; meanwhile/.env was "
                       "left as it is: it holds edits that no profile has.\n"));
        QCOMPARE(storedText(project, u"staging"_s), changed);
        QCOMPARE(readFile(project.path + u"/.env"_s), QByteArray("EDITED=1\n"));
    }

    void runtimeFolderMustBePrivate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("unset") << u"unset"_s;
        QTest::addRow("relative") << u"relative"_s;
        // No branch below handles this kind: the folder is named in the environment and never
        // created.
        QTest::addRow("missing") << u"missing"_s;
        QTest::addRow("others may enter") << u"0755"_s;
        QTest::addRow("symbolic link to a private folder") << u"link"_s;
        QTest::addRow("owned by another user") << u"other owner"_s;
    }

    // No fallback to a shared folder: the text never goes anywhere others could read it.
    void runtimeFolderMustBePrivate()
    {
        QFETCH(QString, kind);
        const Project project = addProject(u"runtime"_s, u"staging"_s, false);
        const QString folder = path(u"runtime-"_s + kind.replace(u' ', u'-'));
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, folder);
        if (kind == u"unset") {
            environment.remove(u"XDG_RUNTIME_DIR"_s);
        } else if (kind == u"relative") {
            environment.insert(u"XDG_RUNTIME_DIR"_s, u"run"_s);
            QDir().mkpath(project.path + u"/run"_s);
            QFile::setPermissions(project.path + u"/run"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (kind == u"0755") {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        } else if (kind == u"link") {
            const QString target = path(u"private-target"_s);
            QVERIFY(QDir().mkpath(target));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
            QVERIFY(QFile::link(target, folder));
        } else if (kind == u"other-owner") {
            if (::geteuid() != 0) {
                QSKIP("only root can give a folder to another user");
            }
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        }

        const EditOutcome outcome = edit({u"staging"_s}, project, environment);
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.err,
                 QByteArray("quorvel edit: $XDG_RUNTIME_DIR is unset or not a folder that only "
                            "you can enter, so the text has nowhere private to go; nothing was "
                            "opened.\n"));
        QVERIFY(!QFileInfo::exists(m_record));
        QCOMPARE(storedText(project, u"staging"_s), original);
        QCOMPARE(QDir(project.path).entryList(QDir::Files | QDir::Hidden), QStringList{u".env"_s});
    }

    // $EDITOR is a shell command with options of its own; the file's path is one argument
    // whatever the profile is called, and never read as shell words.
    void editorCommandRunAsTheShellWould()
    {
        // Run by a shell, either touch would leave a file called PWNED. The blanks and quotes
        // would also split or unbalance a command line that contained the name as it is.
        const QString name = u"$(touch PWNED); x`touch PWNED` \"q\""_s;
        const Project project = addProject(u"shell"_s, name, false);
        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        // This command exits with a failure, so choosing EDITOR over VISUAL would fail the edit.
        environment.insert(u"EDITOR"_s, u"false"_s);
        environment.insert(u"VISUAL"_s, u"'"_s + path(u"editor.sh"_s) + u"' -u NONE"_s);

        const EditOutcome outcome = edit({name}, project, environment);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        const QStringList arguments = recorded(u"arg"_s);
        QCOMPARE(arguments.size(), 3);
        QCOMPARE(arguments.mid(0, 2), (QStringList{u"-u"_s, u"NONE"_s}));
        // Each blank and each character with a meaning to the shell becomes one underscore: "$("
        // gives two, and "); " before the x gives three. The profile keeps its real name, under
        // which the text is looked up next.
        QCOMPARE(QFileInfo(arguments[2]).fileName(), u"__touch_PWNED___x_touch_PWNED___q_.env"_s);
        QCOMPARE(storedText(project, name), changed);
        QVERIFY(!QFileInfo::exists(project.path + u"/PWNED"_s));
    }

    // $VISUAL first, then $EDITOR, then sensible-editor, then vi; an empty variable counts as
    // unset. The chosen one is the only program in PATH that records anything.
    void editorChoice_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("inPath");
        QTest::addRow("VISUAL before EDITOR") << u"recorder"_s << u"false"_s << QString();
        QTest::addRow("EDITOR") << QString() << u"recorder"_s << QString();
        // The value is a single blank, not an empty text, so blanks alone must not count as a
        // command either.
        QTest::addRow("empty VISUAL") << u" "_s << u"recorder"_s << QString();
        QTest::addRow("sensible-editor") << QString() << QString() << u"sensible-editor"_s;
        QTest::addRow("vi") << QString() << QString() << u"vi"_s;
    }

    void editorChoice()
    {
        QFETCH(QString, visual);
        QFETCH(QString, editor);
        QFETCH(QString, inPath);
        const Project project = addProject(u"choice"_s, u"staging"_s, false);
        // A PATH of its own: the tools the recording editor needs, and the fallback under test.
        const QString bin = path(u"bin-"_s + QString::fromLatin1(QTest::currentDataTag()));
        QDir(bin).removeRecursively();
        QVERIFY(QDir().mkpath(bin));
        for (const QString& tool : {u"cat"_s, u"dirname"_s, u"stat"_s, u"false"_s}) {
            const QString found = QStandardPaths::findExecutable(tool);
            QVERIFY(!found.isEmpty());
            QVERIFY(QFile::link(found, bin + u'/' + tool));
        }
        QVERIFY(QFile::link(path(u"editor.sh"_s), bin + u"/recorder"_s));
        if (!inPath.isEmpty()) {
            QVERIFY(QFile::link(path(u"editor.sh"_s), bin + u'/' + inPath));
        }

        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        environment.insert(u"PATH"_s, bin);
        environment.remove(u"VISUAL"_s);
        environment.remove(u"EDITOR"_s);
        if (!visual.isNull()) {
            environment.insert(u"VISUAL"_s, visual);
        }
        if (!editor.isNull()) {
            environment.insert(u"EDITOR"_s, editor);
        }

        const EditOutcome outcome = edit({u"staging"_s}, project, environment);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        QCOMPARE(recorded(u"mode"_s), QStringList{u"600"_s});
        QCOMPARE(storedText(project, u"staging"_s), changed);
    }

    // vi, vim, nvim, nano and emacs, named by the command's first word, are started with the
    // options that keep history, swap, backup and undo files from holding the text; the user's
    // own options follow and still count. vi gets vim's only when it is vim. Any other editor,
    // and a known one named later in the command, is started as it is.
    void knownEditorsWithoutSideFiles_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QStringList>("options");
        QTest::addRow("vim") << u"vim"_s << vimOptions;
        QTest::addRow("vim by its path") << u"BIN/vim"_s << vimOptions;
        QTest::addRow("vi that is vim") << u"vi"_s << vimOptions;
        QTest::addRow("vi that is another") << u"BIN/other/vi"_s << QStringList();
        QTest::addRow("nvim") << u"nvim"_s << nvimOptions;
        QTest::addRow("nano") << u"nano"_s << nanoOptions;
        QTest::addRow("emacs") << u"emacs"_s << emacsOptions;
        QTest::addRow("emacsclient") << u"emacsclient"_s << QStringList();
        QTest::addRow("another editor") << u"recorder"_s << QStringList();
        QTest::addRow("vim as an argument") << u"recorder vim"_s << QStringList{u"vim"_s};
    }

    void knownEditorsWithoutSideFiles()
    {
        QFETCH(QString, visual);
        QFETCH(QStringList, options);
        const Project project = addProject(u"known"_s, u"staging"_s, false);
        // Each name is the recording editor; vim.basic is a copy, as the system's vim is a
        // program of that name that vi leads to.
        const QString bin = path(u"bin-known"_s);
        QDir(bin).removeRecursively();
        QVERIFY(QDir().mkpath(bin + u"/other"_s));
        QVERIFY(QFile::copy(path(u"editor.sh"_s), bin + u"/vim.basic"_s));
        QVERIFY(QFile::link(bin + u"/vim.basic"_s, bin + u"/vi"_s));
        for (const QString& name : {u"vim"_s, u"nvim"_s, u"nano"_s, u"emacs"_s, u"emacsclient"_s,
                                    u"recorder"_s, u"other/vi"_s}) {
            QVERIFY(QFile::link(path(u"editor.sh"_s), bin + u'/' + name));
        }

        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        environment.insert(u"PATH"_s, bin + u':' + environment.value(u"PATH"_s));
        environment.insert(u"VISUAL"_s, QString(visual).replace(u"BIN"_s, bin) +
                                            u" --user-option 'two words'"_s);

        const EditOutcome outcome = edit({u"staging"_s}, project, environment);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        const QStringList arguments = recorded(u"arg"_s);
        QCOMPARE(arguments.size(), options.size() + 3);
        const QStringList expected = options + QStringList{u"--user-option"_s, u"two words"_s};
        QCOMPARE(arguments.mid(0, options.size() + 2), expected);
        QCOMPARE(QFileInfo(arguments.constLast()).fileName(), u"staging.env"_s);
        QCOMPARE(storedText(project, u"staging"_s), changed);
    }

    // Without $VISUAL and $EDITOR the editor is the one picked with select-editor, else the
    // system's editor: each is started without side files when it is a known one. A picked
    // editor that is more than a path is not taken.
    void fallbackEditorsWithoutSideFiles_data()
    {
        QTest::addColumn<QByteArray>("selected"); // ~/.selected_editor; empty: none
        QTest::addColumn<QString>("system");      // what the system's editor is
        QTest::addColumn<QStringList>("options");
        QTest::addRow("the system's editor is vim") << QByteArray() << u"vim.basic"_s << vimOptions;
        QTest::addRow("the system's editor is nano") << QByteArray() << u"nano"_s << nanoOptions;
        QTest::addRow("picked with select-editor")
            << QByteArray("# Generated by select-editor\nSELECTED_EDITOR=\"BIN/vim.basic\"\n")
            << u"nano"_s << vimOptions;
        QTest::addRow("picked, with shell words")
            << QByteArray("SELECTED_EDITOR=\"BIN/vim.basic; touch BIN/ran\"\n") << u"nano"_s
            << nanoOptions;
    }

    void fallbackEditorsWithoutSideFiles()
    {
        QFETCH(QByteArray, selected);
        QFETCH(QString, system);
        QFETCH(QStringList, options);
        const Project project = addProject(u"fallback"_s, u"staging"_s, false);
        // Copies, not links: the editor is told by the name of the program a name leads to.
        const QString bin = path(u"bin-fallback"_s);
        QDir(bin).removeRecursively();
        QVERIFY(QDir().mkpath(bin));
        for (const QString& name : {u"vim.basic"_s, u"nano"_s}) {
            QVERIFY(QFile::copy(path(u"editor.sh"_s), bin + u'/' + name));
        }
        QVERIFY(QFile::link(bin + u'/' + system, bin + u"/editor"_s));
        const QString picked = QDir::homePath() + u"/.selected_editor"_s;
        QFile::remove(picked);
        if (!selected.isEmpty()) {
            writeFile(picked, QByteArray(selected).replace("BIN", bin.toUtf8()));
        }

        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        environment.remove(u"EDITOR"_s);
        environment.insert(u"PATH"_s, bin + u':' + environment.value(u"PATH"_s));
        const EditOutcome outcome = edit({u"staging"_s}, project, environment);
        QFile::remove(picked);

        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        const QStringList arguments = recorded(u"arg"_s);
        QCOMPARE(arguments.mid(0, options.size()), options);
        QCOMPARE(arguments.size(), options.size() + 1);
        QVERIFY(!QFileInfo::exists(bin + u"/ran"_s));
        QCOMPARE(storedText(project, u"staging"_s), changed);
    }

    // The real editors, on a terminal, with a configuration that asks for every file they can
    // keep: viminfo or shada (registers, search patterns, command lines), histories, undo
    // files, backups and swap files in the home folder. The user copies or searches the text,
    // changes it and saves; afterwards no file in the home folder holds a byte of the text, and
    // the private folder is gone.
    void realEditorsKeepNothing_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("configFile");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("keys");
        const QByteArray vimrc = "set nocompatible viminfo='100,<50,s10,h\n"
                                 "set undofile undodir=HOME/undo\n"
                                 "set backup writebackup backupdir=HOME/backup\n"
                                 "set swapfile directory=HOME/swap//\n";
        const QString vimEdit = u" -c 'normal yy' -c 's/kept-nowhere/changed/' -c 'wq'"_s;
        QTest::addRow("vim") << u"vim"_s << u"vim"_s + vimEdit << u".vimrc"_s << vimrc
                             << QByteArray();
        QTest::addRow("vi") << u"vi"_s << u"vi"_s + vimEdit << u".vimrc"_s << vimrc << QByteArray();
        // nvim reads no ~/.vimrc: the same file, named by an option of the user's own.
        QTest::addRow("nvim") << u"nvim"_s << u"nvim -u HOME/.vimrc"_s + vimEdit << u".vimrc"_s
                              << vimrc << QByteArray();
        // Replace all (Ctrl-\), write (Ctrl-O, Enter), exit (Ctrl-X).
        QTest::addRow("nano") << u"nano"_s << u"nano"_s << u".nanorc"_s
                              << QByteArray("set historylog\nset positionlog\nset backup\n"
                                            "set backupdir \"HOME/backup\"\n")
                              << QByteArray("\x1ckept-nowhere\rchanged\ra\x0f\r\x18");
        // Query replace (M-%) all, save (C-x C-s), quit (C-x C-c).
        QTest::addRow("emacs") << u"emacs"_s << u"emacs -nw"_s << u".emacs"_s
                               << QByteArray("(setq make-backup-files t backup-directory-alist "
                                             "'((\".\" . \"HOME/backup\")))\n"
                                             "(setq savehist-file \"HOME/history\")\n"
                                             "(savehist-mode 1)\n")
                               << QByteArray("\x1b%kept-nowhere\rchanged\r!\x18\x13\x18\x03");
    }

    void realEditorsKeepNothing()
    {
        QFETCH(QString, editor);
        QFETCH(QString, visual);
        QFETCH(QString, configFile);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, keys);
        const QString program = QStandardPaths::findExecutable(editor);
        if (program.isEmpty()) {
            QSKIP(qPrintable(editor + u" is not installed (run scripts/install-deps.sh)"_s));
        }
        const QString real = QFileInfo(program).canonicalFilePath();
        if (editor == u"vi" && !QFileInfo(real).fileName().startsWith(u"vim"_s)) {
            QSKIP(qPrintable(u"vi is "_s + real + u", not vim"_s));
        }

        const QString home = path(u"home-"_s + editor);
        QDir(home).removeRecursively();
        for (const QString& folder : {u"undo"_s, u"backup"_s, u"swap"_s, u"data"_s, u"state"_s}) {
            QVERIFY(QDir().mkpath(home + u'/' + folder));
        }
        writeFile(home + u'/' + configFile, config.replace("HOME", QFile::encodeName(home)));
        const Project project = addProject(u"real"_s, u"staging"_s, false);
        QVERIFY(ProfileStorage::keychainWrite(
            m_secrets, u"TOKEN=s3cr3t-kept-nowhere\n"_s,
            ProfileStorage::profileAccount(project.id, u"staging"_s)));

        const EnvironmentVariable homeVariable("HOME", QFile::encodeName(home));
        const EnvironmentVariable data("XDG_DATA_HOME", QFile::encodeName(home + u"/data"_s));
        const EnvironmentVariable state("XDG_STATE_HOME", QFile::encodeName(home + u"/state"_s));
        const EnvironmentVariable terminal("TERM", "xterm");
        const EnvironmentVariable chosen("VISUAL", visual.replace(u"HOME"_s, home).toUtf8());
        const EnvironmentVariable noEditor("EDITOR", "false");

        TerminalRun run;
        // The editor draws on the terminal, as for a user: quorvel's output is the terminal too.
        QVERIFY(run.start({u"edit"_s, u"staging"_s}, project.path,
                          [] { ::dup2(STDIN_FILENO, STDOUT_FILENO); }));
        if (!keys.isEmpty()) {
            QVERIFY2(run.waitFor("TOKEN"), run.shown.constData());
            QVERIFY(run.type(keys));
        }
        const std::optional<int> status = run.finish();
        QVERIFY2(status && WIFEXITED(*status), run.err.constData());
        QVERIFY2(WEXITSTATUS(*status) == 0, run.err.constData());
        QCOMPARE(storedText(project, u"staging"_s), u"TOKEN=s3cr3t-changed\n"_s);
        QVERIFY(!QFileInfo::exists(home + u"/.viminfo"_s));
        QCOMPARE(filesHolding(home, "s3cr3t"), QStringList());
        QCOMPARE(filesHolding(home, "kept-nowhere"), QStringList());
        QCOMPARE(filesHolding(qEnvironmentVariable("XDG_RUNTIME_DIR"), "s3cr3t"), QStringList());
    }

    // A protected profile asks for the password before any editor opens; from a script there
    // is nobody to ask, and nothing opens.
    void protectedProfileAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("typed"); // empty: no terminal
        QTest::addColumn<bool>("opens");
        QTest::addRow("right password") << QByteArray("correct-horse\n") << true;
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << false;
        QTest::addRow("no terminal") << QByteArray() << false;
    }

    void protectedProfileAsksFirst()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, opens);
        const Project project = addProject(u"protected"_s, u"production"_s, false);
        const QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        for (const QString& key : environment.keys()) {
            qputenv(key.toLocal8Bit(), environment.value(key).toLocal8Bit());
        }
        qunsetenv("VISUAL");

        if (typed.isEmpty()) {
            const EditOutcome outcome =
                runQuorvel({u"edit"_s, u"production"_s}, project, environment);
            QVERIFY(outcome.exited);
            QCOMPARE(outcome.err,
                     QByteArray("The password check didn't succeed; nothing changed.\n"));
            QCOMPARE(outcome.status, 1);
            QVERIFY(!QFileInfo::exists(m_record));
            QCOMPARE(storedText(project, u"production"_s), original);
            return;
        }
        TerminalRun run;
        QVERIFY(run.start({u"edit"_s, u"production"_s}, project.path));
        QVERIFY2(run.waitFor("Password:"), run.shown.constData());
        QVERIFY(run.shown.contains("edit \xe2\x80\x9cproduction\xe2\x80\x9d of protected"));
        QVERIFY(!QFileInfo::exists(m_record));
        QVERIFY(run.type(typed));
        const std::optional<int> status = run.finish();
        QVERIFY(status && WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), opens ? 0 : 1);
        QCOMPARE(QFileInfo::exists(m_record), opens);
        QCOMPARE(storedText(project, u"production"_s), opens ? changed : original);
        if (!opens) {
            QCOMPARE(run.err, QByteArray("The password check didn't succeed; nothing changed.\n"));
        }
    }
};

QTEST_GUILESS_MAIN(EditCommandTest)
#include "tst_editcommand.moc"
