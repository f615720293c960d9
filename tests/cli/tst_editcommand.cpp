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
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString quorvel = TestPaths::quorvelBinary();
const QString original = u"A=1\nB=two\n"_s;
const QString changed = u"A=1\nB=three\nC=new\n"_s;

// Writes what it was given to $EDIT_RECORD, then does what $EDIT_ACTION says. "wait" tells the
// test it is running and goes on once $EDIT_GO exists.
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
  kill) kill -KILL $$ ;;
  binary) printf 'A=\377\n' > "$file" ;;
  remove) rm "$file" ;;
  litter) cat "$EDIT_TEXT" > "$file"; echo swap > "$file.swp"; mkdir "$(dirname "$file")/backup" ;;
  wait)
    echo ready > "$EDIT_READY"
    # Gives up after a minute, so that a test that failed before saying go leaves no process.
    tries=0
    while [ ! -e "$EDIT_GO" ] && [ $tries -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
    cat "$EDIT_TEXT" > "$file" ;;
esac
)sh";

struct EditOutcome
{
    bool exited = false; // false when it ended by a signal or did not end
    int status = -1;     // exit status, or the signal's number
    QByteArray out;
    QByteArray err;
};

EditOutcome finishEdit(QProcess& process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(30000))
        return {};
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return {exited, process.exitCode(), process.readAllStandardOutput(),
            process.readAllStandardError()};
}

ino_t inodeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The folders an edit leaves under the runtime folder; none once every edit is over.
QStringList editFolders()
{
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
        .entryList({u"quorvel-edit-*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class EditCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    LibsecretSecretStore m_secrets;
    QList<Project> m_projects;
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
        if (active)
            project.active = profile;
        m_projects.append(project);
        XdgPreferenceStore preferences;
        saveProjects(preferences, m_projects);
        [&] {
            QVERIFY(ProfileStorage::keychainWrite(
                m_secrets, original, ProfileStorage::profileAccount(project.id, profile)));
            QVERIFY(ProfileStorage::keychainWrite(
                m_secrets, u"O=1\n"_s, ProfileStorage::profileAccount(project.id, u"other"_s)));
            writeFile(folder + u"/.env"_s, active ? original.toUtf8() : QByteArray("O=1\n"));
        }();
        return project;
    }

    std::optional<QString> storedText(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text;
    }

    QProcessEnvironment editorEnvironment(const QString& action) const
    {
        QProcessEnvironment environment =
            withoutPamWrapper(QProcessEnvironment::systemEnvironment());
        environment.remove(u"VISUAL"_s);
        environment.insert(u"EDITOR"_s, path(u"editor.sh"_s));
        environment.insert(u"EDIT_ACTION"_s, action);
        environment.insert(u"EDIT_RECORD"_s, m_record);
        environment.insert(u"EDIT_TEXT"_s, path(u"changed.env"_s));
        environment.insert(u"EDIT_READY"_s, path(u"ready"_s));
        environment.insert(u"EDIT_GO"_s, path(u"go"_s));
        return environment;
    }

    void startEdit(QProcess& process, const QStringList& arguments, const Project& project,
                   const QProcessEnvironment& environment)
    {
        process.setChildProcessModifier([] { ::setsid(); });
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(project.path);
        process.start(quorvel, QStringList{u"edit"_s} + arguments);
        process.closeWriteChannel();
    }

    EditOutcome edit(const QStringList& arguments, const Project& project,
                     const QProcessEnvironment& environment)
    {
        QProcess process;
        startEdit(process, arguments, project, environment);
        return finishEdit(process);
    }

    // The record's lines that start with the key, the key taken off.
    QStringList recorded(const QString& key) const
    {
        QStringList values;
        for (const QString& line : QString::fromUtf8(readFile(m_record)).split(u'\n')) {
            if (line.startsWith(key + u':'))
                values.append(line.mid(key.size() + 1));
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
        QVERIFY(QFile::setPermissions(path(u"editor.sh"_s),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(path(u"changed.env"_s), changed.toUtf8());
    }

    void init()
    {
        m_projects.clear();
        QFile::remove(m_record);
        QFile::remove(path(u"ready"_s));
        QFile::remove(path(u"go"_s));
    }

    void cleanup() { QCOMPARE(editFolders(), QStringList()); }

    void savesTheEditedText_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("action");
        QTest::addRow("active profile") << true << u"replace"_s;
        QTest::addRow("inactive profile") << false << u"replace"_s;
        QTest::addRow("editor leaves files beside it") << true << u"litter"_s;
    }

    // The text is in a 0600 file of a fresh 0700 folder under $XDG_RUNTIME_DIR, never in the
    // project; what the editor leaves is stored, .env follows an active profile, and the folder
    // is gone with all the editor put in it.
    void savesTheEditedText()
    {
        QFETCH(bool, active);
        QFETCH(QString, action);
        const Project project = addProject(u"saves"_s, u"staging"_s, active);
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
        QCOMPARE(arguments.size(), 1);
        const QString file = arguments.constFirst();
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY2(file.startsWith(runtime + u"/quorvel-edit-"_s), qPrintable(file));
        QCOMPARE(QFileInfo(file).fileName(), u"staging.env"_s);
        QVERIFY(!file.startsWith(project.path));
        QCOMPARE(recorded(u"mode"_s), QStringList{u"600"_s});
        QCOMPARE(recorded(u"folder mode"_s), QStringList{u"700"_s});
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
        QTest::addRow("editor killed") << u"kill"_s << QByteArray();
        QTest::addRow("not UTF-8")
            << u"binary"_s
            << QByteArray("quorvel edit: the edited text is not UTF-8; nothing was saved.\n");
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
        QVERIFY(outcome.exited);
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        // A killed editor is seen as a signal or as the shell's status for it, and the shell
        // may say "Killed" first.
        if (expectedErr.isEmpty())
            QVERIFY2(outcome.err.endsWith(
                         "quorvel edit: the editor was ended by a signal; nothing was saved.\n") ||
                         outcome.err.endsWith("quorvel edit: the editor exited with status 137; "
                                              "nothing was saved.\n"),
                     outcome.err.constData());
        else
            QCOMPARE(outcome.err, expectedErr);
        QCOMPARE(recorded(u"mode"_s), QStringList{u"600"_s});
        QCOMPARE(storedText(project, u"staging"_s), original);
        QCOMPARE(inodeOf(project.path + u"/.env"_s), envBefore);
    }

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

    // While the editor runs: SIGTERM and SIGHUP end quorvel as they should, but the folder goes
    // first; SIGINT and SIGQUIT are the editor's to act on, as git has it, and quorvel saves
    // what the editor then leaves; Ctrl-C to the whole group ends the editor, and nothing is
    // saved.
    void signalsWhileEditing_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<bool>("saves");
        QTest::addRow("SIGTERM") << int(SIGTERM) << false << false;
        QTest::addRow("SIGHUP") << int(SIGHUP) << false << false;
        QTest::addRow("SIGINT to quorvel alone") << int(SIGINT) << false << true;
        QTest::addRow("SIGQUIT to quorvel alone") << int(SIGQUIT) << false << true;
        QTest::addRow("Ctrl-C to the editor too") << int(SIGINT) << true << false;
    }

    void signalsWhileEditing()
    {
        QFETCH(int, signo);
        QFETCH(bool, toGroup);
        QFETCH(bool, saves);
        const Project project = addProject(u"signals"_s, u"staging"_s, true);

        QProcess process;
        startEdit(process, {u"staging"_s}, project, editorEnvironment(u"wait"_s));
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(path(u"ready"_s)); }, 20000));
        const QString folder = QFileInfo(recorded(u"arg"_s).value(0)).path();
        QVERIFY(QFileInfo(folder).isDir());
        const pid_t pid = static_cast<pid_t>(process.processId());
        // Started with setsid: quorvel leads the process group its editor runs in.
        QCOMPARE(::kill(toGroup ? -pid : pid, signo), 0);
        if (!saves && !toGroup) {
            QVERIFY(process.waitForFinished(20000));
            QVERIFY(!QFileInfo::exists(folder));
        }
        writeFile(path(u"go"_s), "go");
        const EditOutcome outcome = finishEdit(process);

        if (saves) {
            QCOMPARE(outcome.err, QByteArray());
            QVERIFY(outcome.exited);
            QCOMPARE(outcome.status, 0);
            QCOMPARE(storedText(project, u"staging"_s), changed);
        } else if (toGroup) {
            QVERIFY(outcome.exited);
            QCOMPARE(outcome.status, 1);
            QCOMPARE(storedText(project, u"staging"_s), original);
        } else {
            QVERIFY(!outcome.exited);
            QCOMPARE(outcome.status, signo);
            QCOMPARE(storedText(project, u"staging"_s), original);
        }
        QVERIFY(!QFileInfo::exists(folder));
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
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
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
        const QString name = u"$(touch PWNED); x`touch PWNED` \"q\""_s;
        const Project project = addProject(u"shell"_s, name, false);
        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        environment.insert(u"EDITOR"_s, u"false"_s);
        environment.insert(u"VISUAL"_s, u"'"_s + path(u"editor.sh"_s) + u"' -u NONE"_s);

        const EditOutcome outcome = edit({name}, project, environment);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        const QStringList arguments = recorded(u"arg"_s);
        QCOMPARE(arguments.size(), 3);
        QCOMPARE(arguments.mid(0, 2), (QStringList{u"-u"_s, u"NONE"_s}));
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
        if (!inPath.isEmpty())
            QVERIFY(QFile::link(path(u"editor.sh"_s), bin + u'/' + inPath));

        QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        environment.insert(u"PATH"_s, bin);
        environment.remove(u"VISUAL"_s);
        environment.remove(u"EDITOR"_s);
        if (!visual.isNull())
            environment.insert(u"VISUAL"_s, visual);
        if (!editor.isNull())
            environment.insert(u"EDITOR"_s, editor);

        const EditOutcome outcome = edit({u"staging"_s}, project, environment);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.status, 0);
        QCOMPARE(recorded(u"mode"_s), QStringList{u"600"_s});
        QCOMPARE(storedText(project, u"staging"_s), changed);
    }

    // A protected profile asks for the password before any editor opens.
    void protectedProfileAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addRow("right password") << QByteArray("correct-horse\n") << true;
        QTest::addRow("wrong password") << QByteArray("battery-staple\n") << false;
    }

    void protectedProfileAsksFirst()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, opens);
        const Project project = addProject(u"protected"_s, u"production"_s, false);
        const QProcessEnvironment environment = editorEnvironment(u"replace"_s);
        for (const QString& key : environment.keys())
            qputenv(key.toLocal8Bit(), environment.value(key).toLocal8Bit());
        qunsetenv("VISUAL");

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
        if (!opens)
            QCOMPARE(run.err, QByteArray("The password check didn't succeed; nothing changed.\n"));
    }
};

QTEST_GUILESS_MAIN(EditCommandTest)
#include "tst_editcommand.moc"
