// The packaged completion scripts in the shells they are for, against the real quorvel and a
// real project list: wherever a profile is expected they offer exactly the current project's
// profiles, the active one and a name with a blank included, and nowhere else; each command's
// options, the formats of export and folders after add.
#include "ProjectList.h"
#include "TestPaths.h"
#include "XdgPreferenceStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString completionFolder = TestPaths::inSource("packaging/completion/");

struct Outcome
{
    // A shell that does not start or finish in time leaves -1 here and both outputs empty.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The environment of every shell: the quorvel under test first in PATH.
QProcessEnvironment shellEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_s, QFileInfo(TestPaths::quorvelBinary()).absolutePath() + u':' +
                                      environment.value(u"PATH"_s));
    return environment;
}

// Runs a shell in the folder.
Outcome shell(const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(shellEnvironment());
    process.setWorkingDirectory(folder);
    process.start(arguments.first(), arguments.mid(1));
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList sortedLines(const QByteArray& out)
{
    QStringList offers = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    offers.removeDuplicates();
    offers.sort();
    return offers;
}

// fish prints each candidate with its description after a tab.
QStringList fishCandidates(const QByteArray& out)
{
    QStringList offers;
    for (const QString& entry : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
        offers.append(entry.section(u'\t', 0, 0));
    }
    offers.removeDuplicates();
    offers.sort();
    return offers;
}

// Generous for a busy machine: a completion takes well under a second, zsh's start a few.
constexpr std::chrono::seconds answerTime{30};

struct Offers
{
    QStringList words;
    QString failure; // empty when the shell answered
};

// One shell kept running for the whole test, completing line after line: starting a shell for
// every line costs far more than the completing, above all zsh's compinit. A request is three
// lines on the shell's input: an id, the folder and the line typed; the answer is what the
// completion offers, then a line of \037, "done", the id and the row's status, 0 when the
// folder could be entered.
class CompletionSession
{
public:
    CompletionSession(QString name, QStringList command, QStringList (*words)(const QByteArray&))
        : m_name(std::move(name)), m_command(std::move(command)), m_words(words)
    {}

    ~CompletionSession()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        // The shell ends at the end of its input.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            stop();
        }
    }

    // Started ahead of the first request, the shells get ready side by side.
    void start()
    {
        if (m_process.state() != QProcess::NotRunning || !m_broken.isEmpty()) {
            return;
        }
        m_process.setProcessEnvironment(shellEnvironment());
        // A group of its own, so that a shell that hangs is stopped with all it started.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(m_command.first(), m_command.mid(1));
    }

    Offers complete(const QString& line, const QString& folder)
    {
        // A shell that failed once is not trusted with the rows after it, nor waited for again.
        if (!m_broken.isEmpty()) {
            return {{}, m_name + u" failed at an earlier row: "_s + m_broken};
        }
        if (line.contains(u'\n') || folder.contains(u'\n')) {
            return {{}, u"a request cannot hold a line break"_s};
        }
        const Offers offers = attempt(line, folder);
        if (!m_timedOut) {
            return offers;
        }
        // Now and then an interactive zsh under zpty stalls on a row that it answers at once in
        // a new shell, whatever the load. A row gets one more try in a new shell, so that the
        // stall shows as a warning; a completion that hangs hangs again and fails the row.
        qWarning("%s gave no answer within %lld s; trying the row once more in a new shell",
                 qPrintable(m_name), qlonglong(answerTime.count()));
        m_broken.clear();
        m_pending.clear();
        m_timedOut = false;
        return attempt(line, folder);
    }

private:
    Offers attempt(const QString& line, const QString& folder)
    {
        start();
        QDeadlineTimer deadline(answerTime);
        const QByteArray id = QByteArray::number(++m_requests);
        m_process.write(id + '\n' + folder.toUtf8() + '\n' + line.toUtf8() + '\n');
        const QByteArray end = "\037done " + id + ' ';
        for (;;) {
            m_pending += m_process.readAllStandardOutput();
            qsizetype at = -1;
            if (m_pending.startsWith(end)) {
                at = 0;
            } else if (const qsizetype before = m_pending.indexOf('\n' + end); before >= 0) {
                at = before + 1;
            }
            const qsizetype close = at < 0 ? -1 : m_pending.indexOf('\n', at + end.size());
            if (close >= 0) {
                const QByteArray status = m_pending.mid(at + end.size(), close - at - end.size());
                const QByteArray out = m_pending.left(at);
                m_pending.remove(0, close + 1);
                if (status != "0") {
                    return {{},
                            m_name + u" could not complete in "_s + folder + u": "_s +
                                QString::fromUtf8(m_process.readAllStandardError())};
                }
                return {m_words(out), {}};
            }
            if (m_process.state() == QProcess::NotRunning) {
                return fail(u"ended"_s);
            }
            if (deadline.hasExpired()) {
                stop();
                m_timedOut = true;
                return fail(u"gave no answer within %1 s"_s.arg(answerTime.count()));
            }
            m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        }
    }

    void stop()
    {
        if (const qint64 pid = m_process.processId(); pid > 0) {
            ::kill(-pid_t(pid), SIGKILL);
        }
        m_process.kill();
        m_process.waitForFinished();
    }

    Offers fail(const QString& how)
    {
        m_broken = m_name + u' ' + how;
        if (m_process.error() == QProcess::FailedToStart) {
            m_broken += u": "_s + m_process.errorString();
        } else if (how == u"ended"_s && m_process.exitStatus() == QProcess::NormalExit) {
            m_broken += u" with status "_s + QString::number(m_process.exitCode());
        } else if (how == u"ended"_s) {
            m_broken += u" on a signal"_s;
        }
        if (!m_pending.isEmpty()) {
            m_broken += u"; it had printed: "_s + QString::fromUtf8(m_pending);
        }
        if (const QByteArray err = m_process.readAllStandardError(); !err.isEmpty()) {
            m_broken += u"; on its error output: "_s + QString::fromUtf8(err);
        }
        return {{}, m_broken};
    }

    const QString m_name;
    const QStringList m_command;
    QStringList (*const m_words)(const QByteArray&);
    QProcess m_process;
    QByteArray m_pending;
    qint64 m_requests = 0;
    QString m_broken;
    bool m_timedOut = false;
};

// The words bash would offer for the line, the cursor at its end: the script is sourced into a
// real bash, with bash-completion's helpers loaded as on a desktop. Each row runs in a subshell of
// its own, so nothing one row sets, enters or loads on demand reaches the next, and reads from
// /dev/null, so nothing it starts can take the requests that follow.
const QString bashSession = uR"sh(
source /usr/share/bash-completion/bash_completion 2>/dev/null
source "$1"
while IFS= read -r id && IFS= read -r folder && IFS= read -r COMP_LINE; do
  (
    cd -- "$folder" || exit
    COMP_POINT=${#COMP_LINE}
    # The words as bash splits the line, each kept as typed: a quoted blank stays inside its word.
    set -f
    eval "COMP_WORDS=($COMP_LINE)"
    for i in "${!COMP_WORDS[@]}"; do printf -v "COMP_WORDS[i]" %q "${COMP_WORDS[i]}"; done
    set +f
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    _quorvel quorvel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}"
  ) </dev/null
  printf '\037done %s %s\n' "$id" "$?"
done)sh"_s;

// fish has no subshell to throw away: each row enters its own folder, with the builtin cd, as the
// cd function keeps a history of folders.
const QString fishSession = uR"sh(
source $argv[1]
while read id; and read folder; and read line
    if builtin cd $folder
        complete -C $line </dev/null
        echo \x1fdone $id 0
    else
        echo \x1fdone $id 1
    end
end)sh"_s;

} // namespace

class CompletionTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    CompletionSession m_bash{
        u"bash"_s,
        {u"bash"_s, u"-c"_s, bashSession, u"bash"_s, completionFolder + u"quorvel.bash"_s},
        sortedLines};
    CompletionSession m_fish{
        u"fish"_s,
        {u"fish"_s, u"--no-config"_s, u"-c"_s, fishSession, completionFolder + u"quorvel.fish"_s},
        fishCandidates};
    // zsh completes only in its line editor: a real interactive zsh under zpty is given each line
    // and a Tab, and every match the completion adds is written down.
    CompletionSession m_zsh{u"zsh"_s,
                            {u"zsh"_s, u"-f"_s,
                             TestPaths::inSource("tests/package/zsh-complete.zsh"),
                             completionFolder},
                            sortedLines};

    QString folder(const QString& relative) const { return m_root.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* program : {"bash", "zsh", "fish"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                QSKIP("needs bash, zsh and fish (scripts/install-deps.sh)");
            }
        }
        QVERIFY(m_root.isValid());
        QVERIFY(QDir().mkpath(folder(u"api/src"_s)));
        QVERIFY(QDir().mkpath(folder(u"elsewhere"_s)));
        Project project;
        project.id = QUuid::createUuid();
        project.name = u"api"_s;
        project.path = folder(u"api"_s);
        // Two names that cannot be offered everywhere: list shows the line break as an escape,
        // which typed back is another name, and a command takes "-dash" for an option unless
        // it stands after "--" or is the value of an option.
        project.profiles = {u"default"_s,    u"staging"_s,     u"two words"_s, u"* odd"_s,
                            u"production"_s, u"line\nbreak"_s, u"-dash"_s};
        project.active = u"staging"_s;
        XdgPreferenceStore preferences;
        saveProjects(preferences, {project});
        m_bash.start();
        m_fish.start();
        m_zsh.start();
    }

    void scriptsParse_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("script");
        QTest::addRow("bash") << u"bash"_s << u"quorvel.bash"_s;
        QTest::addRow("zsh") << u"zsh"_s << u"_quorvel"_s;
        QTest::addRow("fish") << u"fish"_s << u"quorvel.fish"_s;
    }

    void scriptsParse()
    {
        QFETCH(QString, shell);
        QFETCH(QString, script);
        // "-n" makes the shell parse the script without running it. The "::" is needed because the
        // fetched variable named shell hides the function.
        const Outcome outcome = ::shell({shell, u"-n"_s, completionFolder + script}, m_root.path());
        QVERIFY2(outcome.status == 0, outcome.err);
        // A warning on the error output fails the row even when the exit status is 0.
        QCOMPARE(outcome.err, QByteArray());
    }

    void offers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("bash");
        QTest::addColumn<QStringList>("fish");
        QTest::addColumn<QStringList>("zsh");
        // bash offers names as they must be typed; fish and zsh quote them when inserting.
        const QStringList all{u"* odd"_s, u"default"_s, u"production"_s, u"staging"_s,
                              u"two words"_s};
        // run takes the word after it as the profile, whatever it starts with.
        const QStringList allWithDash{u"* odd"_s,      u"-dash"_s,   u"default"_s,
                                      u"production"_s, u"staging"_s, u"two words"_s};
        QTest::addRow("profiles in the project folder")
            << u"quorvel run "_s << u"api"_s
            << QStringList{u"-dash"_s,      uR"(\*\ odd)"_s, u"default"_s,
                           u"production"_s, u"staging"_s,    uR"(two\ words)"_s}
            << allWithDash << allWithDash;
        QTest::addRow("profiles below the project folder")
            << u"quorvel run "_s << u"api/src"_s
            << QStringList{u"-dash"_s,      uR"(\*\ odd)"_s, u"default"_s,
                           u"production"_s, u"staging"_s,    uR"(two\ words)"_s}
            << allWithDash << allWithDash;
        QTest::addRow("a started name")
            << u"quorvel run st"_s << u"api"_s << QStringList{u"staging"_s}
            << QStringList{u"staging"_s} << QStringList{u"staging"_s};
        QTest::addRow("a started name with a blank")
            << u"quorvel run tw"_s << u"api"_s << QStringList{uR"(two\ words)"_s}
            << QStringList{u"two words"_s} << QStringList{u"two words"_s};
        QTest::addRow("outside every project") << u"quorvel run "_s << u"elsewhere"_s
                                               << QStringList{} << QStringList{} << QStringList{};
        const QStringList commandWords{
            u"add"_s,    u"delete"_s, u"diff"_s,   u"edit"_s,    u"export"_s, u"help"_s,
            u"lint"_s,   u"list"_s,   u"new"_s,    u"protect"_s, u"prune"_s,  u"remove"_s,
            u"rename"_s, u"run"_s,    u"status"_s, u"switch"_s,  u"trash"_s,  u"unprotect"_s};
        const QStringList wordsAndOptions =
            QStringList{u"--help"_s, u"--version"_s, u"-V"_s, u"-h"_s} + commandWords;
        QTest::addRow("command words")
            << u"quorvel "_s << u"api"_s << wordsAndOptions << commandWords << wordsAndOptions;
        QTest::addRow("no profiles after list")
            << u"quorvel list "_s << u"api"_s << QStringList{} << QStringList{} << QStringList{};

        // Every place a profile is expected, also after options and with the other words
        // given; nowhere else, above all not where a new name is typed.
        const QStringList typed{uR"(\*\ odd)"_s, u"default"_s, u"production"_s, u"staging"_s,
                                uR"(two\ words)"_s};
        for (const char* line :
             {"quorvel switch ", "quorvel switch --save-edits ", "quorvel switch --discard-edits ",
              "quorvel diff ", "quorvel diff staging ", "quorvel diff two\\ words ",
              "quorvel edit ", "quorvel rename ", "quorvel delete ", "quorvel delete --yes ",
              "quorvel protect ", "quorvel unprotect ", "quorvel export ",
              "quorvel export --format json "}) {
            QTest::addRow("a profile: %s", line)
                << QString::fromUtf8(line) << u"api"_s << typed << all << all;
        }
        for (const char* line :
             {"quorvel diff staging default ", "quorvel new ", "quorvel new --from staging ",
              "quorvel rename staging ", "quorvel delete staging ", "quorvel switch staging ",
              "quorvel export staging ", "quorvel status ", "quorvel remove ", "quorvel prune "}) {
            QTest::addRow("no profile: %s", line)
                << QString::fromUtf8(line) << u"api"_s << QStringList{} << QStringList{}
                << QStringList{};
        }
        // Where a name that starts with "-" is taken as a name, it is offered too.
        const QStringList typedWithDash = QStringList{u"-dash"_s} + typed;
        for (const char* line :
             {"quorvel new copy --from ", "quorvel new --from ", "quorvel switch -- ",
              "quorvel diff -- ", "quorvel diff staging -- ", "quorvel diff -- staging ",
              "quorvel export --format json -- "}) {
            QTest::addRow("a profile, also one starting with a dash: %s", line)
                << QString::fromUtf8(line) << u"api"_s << typedWithDash << allWithDash
                << allWithDash;
        }
        QTest::addRow("a started name with a dash after --")
            << u"quorvel delete --yes -- -"_s << u"api"_s << QStringList{u"-dash"_s}
            << QStringList{u"-dash"_s} << QStringList{u"-dash"_s};
        QTest::addRow("no option after --") << u"quorvel switch -- --"_s << u"api"_s
                                            << QStringList{} << QStringList{} << QStringList{};
        QTest::addRow("no name with a dash where an option goes")
            << u"quorvel switch -"_s << u"api"_s
            << QStringList{u"--discard-edits"_s, u"--save-edits"_s}
            << QStringList{u"--discard-edits"_s, u"--save-edits"_s}
            << QStringList{u"--discard-edits"_s, u"--save-edits"_s};
        QTest::addRow("no name printed with an escape")
            << u"quorvel switch li"_s << u"api"_s << QStringList{} << QStringList{}
            << QStringList{};
        QTest::addRow("no name printed with an escape after run")
            << u"quorvel run li"_s << u"api"_s << QStringList{} << QStringList{} << QStringList{};
        QTest::addRow("a started profile after --from")
            << u"quorvel new copy --from st"_s << u"api"_s << QStringList{u"staging"_s}
            << QStringList{u"staging"_s} << QStringList{u"staging"_s};
        QTest::addRow("a started second profile with a blank")
            << u"quorvel diff staging tw"_s << u"api"_s << QStringList{uR"(two\ words)"_s}
            << QStringList{u"two words"_s} << QStringList{u"two words"_s};

        // The options of each command; one given already is not offered again.
        QTest::addRow("options of switch") << u"quorvel switch --"_s << u"api"_s
                                           << QStringList{u"--discard-edits"_s, u"--save-edits"_s}
                                           << QStringList{u"--discard-edits"_s, u"--save-edits"_s}
                                           << QStringList{u"--discard-edits"_s, u"--save-edits"_s};
        QTest::addRow("options of switch after its profile")
            << u"quorvel switch staging --s"_s << u"api"_s << QStringList{u"--save-edits"_s}
            << QStringList{u"--save-edits"_s} << QStringList{u"--save-edits"_s};
        QTest::addRow("an option given already")
            << u"quorvel switch --save-edits --"_s << u"api"_s << QStringList{u"--discard-edits"_s}
            << QStringList{u"--discard-edits"_s} << QStringList{u"--discard-edits"_s};
        const QStringList editOptions{u"--discard-edits"_s, u"--from-file"_s, u"--keep-edits"_s};
        QTest::addRow("options of edit") << u"quorvel edit staging --"_s << u"api"_s << editOptions
                                         << editOptions << editOptions;
        QTest::addRow("a profile after the file of --from-file")
            << u"quorvel edit --from-file kept.env st"_s << u"api"_s << QStringList{u"staging"_s}
            << QStringList{u"staging"_s} << QStringList{u"staging"_s};
        QTest::addRow("options of remove")
            << u"quorvel remove -"_s << u"api"_s << QStringList{u"--yes"_s}
            << QStringList{u"--yes"_s} << QStringList{u"--yes"_s};
        QTest::addRow("options of delete")
            << u"quorvel delete staging --"_s << u"api"_s << QStringList{u"--yes"_s}
            << QStringList{u"--yes"_s} << QStringList{u"--yes"_s};
        QTest::addRow("--yes given already") << u"quorvel delete --yes staging --"_s << u"api"_s
                                             << QStringList{} << QStringList{} << QStringList{};
        QTest::addRow("options of prune")
            << u"quorvel prune -"_s << u"api"_s << QStringList{u"--yes"_s}
            << QStringList{u"--yes"_s} << QStringList{u"--yes"_s};
        QTest::addRow("options of status")
            << u"quorvel status --"_s << u"api"_s << QStringList{u"--all"_s}
            << QStringList{u"--all"_s} << QStringList{u"--all"_s};
        const QStringList newOptions{u"--from"_s, u"--from-env"_s};
        QTest::addRow("options of new")
            << u"quorvel new copy --"_s << u"api"_s << newOptions << newOptions << newOptions;
        const QStringList exportOptions{u"--format"_s, u"--stamp"_s};
        QTest::addRow("options of export") << u"quorvel export staging --"_s << u"api"_s
                                           << exportOptions << exportOptions << exportOptions;
        const QStringList formats{u"dotenv"_s, u"fish"_s, u"json"_s, u"sh"_s};
        QTest::addRow("formats of export")
            << u"quorvel export staging --format "_s << u"api"_s << formats << formats << formats;
        QTest::addRow("a started format")
            << u"quorvel export --format j"_s << u"api"_s << QStringList{u"json"_s}
            << QStringList{u"json"_s} << QStringList{u"json"_s};

        // fish marks a folder with its slash; bash and zsh add it when the folder is chosen.
        QTest::addRow("folders after add") << u"quorvel add "_s << u"api"_s << QStringList{u"src"_s}
                                           << QStringList{u"src/"_s} << QStringList{u"src"_s};
        QTest::addRow("no second folder")
            << u"quorvel add src "_s << u"api"_s << QStringList{} << QStringList{} << QStringList{};
    }

    void offers()
    {
        QFETCH(QString, line);
        QFETCH(QString, folder);
        QFETCH(QStringList, bash);
        QFETCH(QStringList, fish);
        QFETCH(QStringList, zsh);
        const QString in = this->folder(folder);
        const Offers fromBash = m_bash.complete(line, in);
        QVERIFY2(fromBash.failure.isEmpty(), qPrintable(fromBash.failure));
        QCOMPARE(fromBash.words, bash);
        const Offers fromFish = m_fish.complete(line, in);
        QVERIFY2(fromFish.failure.isEmpty(), qPrintable(fromFish.failure));
        QCOMPARE(fromFish.words, fish);
        const Offers fromZsh = m_zsh.complete(line, in);
        QVERIFY2(fromZsh.failure.isEmpty(), qPrintable(fromZsh.failure));
        QCOMPARE(fromZsh.words, zsh);
    }

    // After the profile, and after a "--", the command completes as if typed alone.
    void commandAfterTheProfile_data()
    {
        QTest::addColumn<QString>("line");
        // "bas" is only the start of a word, so the shell has to look up commands, not profiles.
        // Without completion of the inner command the offers would lack "bash".
        QTest::addRow("after --") << u"quorvel run staging -- bas"_s;
        QTest::addRow("without --") << u"quorvel run staging bas"_s;
    }

    void commandAfterTheProfile()
    {
        QFETCH(QString, line);
        for (CompletionSession* session : {&m_bash, &m_fish, &m_zsh}) {
            const Offers offers = session->complete(line, folder(u"api"_s));
            QVERIFY2(offers.failure.isEmpty(), qPrintable(offers.failure));
            QVERIFY2(offers.words.contains(u"bash"_s), qPrintable(offers.words.join(u' ')));
        }
    }
};

QTEST_GUILESS_MAIN(CompletionTest)
#include "tst_completion.moc"
