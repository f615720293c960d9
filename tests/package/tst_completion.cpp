// The packaged completion scripts in the shells they are for, against the real quorvel and a
// real project list: wherever a profile is expected they offer exactly the current project's
// profiles, the active one and a name with a blank included, and nowhere else; each command's
// options, the formats of export and folders after add.
#include "ProjectList.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Ends in a slash, so a script's name can be appended directly.
const QString completionFolder = QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/completion/");

struct Outcome
{
    // A shell that does not start or finish in time leaves -1 here and both outputs empty.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a shell in the folder, with the quorvel under test first in PATH.
Outcome shell(const QStringList& arguments, const QString& folder)
{
    // Starts from the test's own environment, so the shell and the quorvel it calls see the same
    // settings as the test. The old PATH stays behind the new folder, so other tools are still
    // found.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_s, QFileInfo(QStringLiteral(QUORVEL_BINARY)).absolutePath() + u':' +
                                      environment.value(u"PATH"_s));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The folder decides which project is the current one, and so which profiles are offered.
    process.setWorkingDirectory(folder);
    // The first argument is the program itself, so the list must hold at least one item.
    process.start(arguments.first(), arguments.mid(1));
    // A shell that reads its input finds the end at once instead of waiting for the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess object goes away.
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The words bash would offer for the line, the cursor at its end: the script is sourced into a
// real bash, with bash-completion's helpers loaded as on a desktop.
QStringList bashOffers(const QString& line, const QString& folder)
{
    const QString script = uR"sh(
source /usr/share/bash-completion/bash_completion 2>/dev/null
source "$1"
COMP_LINE=$2
COMP_POINT=${#COMP_LINE}
# The words as bash splits the line, each kept as typed: a quoted blank stays inside its word.
set -f
eval "COMP_WORDS=($COMP_LINE)"
for i in "${!COMP_WORDS[@]}"; do printf -v "COMP_WORDS[i]" %q "${COMP_WORDS[i]}"; done
set +f
[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
_quorvel quorvel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
printf '%s\n' "${COMPREPLY[@]}")sh"_s;
    // After the script text, the second "bash" becomes $0, so the completion script is $1 and the
    // line is $2.
    const Outcome outcome =
        shell({u"bash"_s, u"-c"_s, script, u"bash"_s, completionFolder + u"quorvel.bash"_s, line},
              folder);
    // With no offers printf still writes one blank line; skipping empty parts turns that into an
    // empty list.
    QStringList offers = QString::fromUtf8(outcome.out).split(u'\n', Qt::SkipEmptyParts);
    offers.removeDuplicates();
    // Sorting makes the order of the offers irrelevant, but the expected lists in the rows must
    // themselves be written in sorted order, with "-" before letters and capitals before small
    // ones.
    offers.sort();
    return offers;
}

// fish prints each candidate with its description after a tab.
QStringList fishOffers(const QString& line, const QString& folder)
{
    // "--no-config" keeps the user's own fish settings out of the result. "complete -C" prints the
    // candidates for a line without an interactive session.
    const Outcome outcome =
        shell({u"fish"_s, u"--no-config"_s, u"-c"_s, u"source $argv[1]; complete -C $argv[2]"_s,
               completionFolder + u"quorvel.fish"_s, line},
              folder);
    QStringList offers;
    for (const QString& entry : QString::fromUtf8(outcome.out).split(u'\n', Qt::SkipEmptyParts))
        offers.append(entry.section(u'\t', 0, 0));
    offers.removeDuplicates();
    offers.sort();
    return offers;
}

// zsh completes only in its line editor: a real interactive zsh under zpty is given the line
// and a Tab, and every match the completion adds is written down.
QStringList zshOffers(const QString& line, const QString& folder)
{
    // "-f" skips the user's startup files. The helper is given the completion folder, not a single
    // script, and then the line.
    const Outcome outcome = shell(
        {u"zsh"_s, u"-f"_s, QStringLiteral(QUORVEL_SOURCE_DIR "/tests/package/zsh-complete.zsh"),
         completionFolder, line},
        folder);
    QStringList offers = QString::fromUtf8(outcome.out).split(u'\n', Qt::SkipEmptyParts);
    offers.removeDuplicates();
    offers.sort();
    return offers;
}

} // namespace

// initTestCase builds the folders and saves one project, and the tests after it only read them.
// Each row starts fresh shells, so rows do not influence each other.
class CompletionTest : public QObject
{
    Q_OBJECT

private:
    // The folder is removed with the test object, so it outlasts all rows.
    QTemporaryDir m_root;

    QString folder(const QString& relative) const { return m_root.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        // Each row of offers() asks all three shells, so one missing shell skips the whole test. A
        // skip in initTestCase also skips the test functions.
        for (const char* program : {"bash", "zsh", "fish"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QSKIP("needs bash, zsh and fish (scripts/install-deps.sh)");
        }
        QVERIFY(m_root.isValid());
        // "src" serves twice: as a place below the project folder, and as the one folder that
        // "quorvel add " can offer from api.
        QVERIFY(QDir().mkpath(folder(u"api/src"_s)));
        QVERIFY(QDir().mkpath(folder(u"elsewhere"_s)));
        Project project;
        project.id = QUuid::createUuid();
        project.name = u"api"_s;
        project.path = folder(u"api"_s);
        // "two words" breaks a script that splits names at blanks, and "* odd" one that lets the
        // shell expand an unquoted star.
        project.profiles = {u"default"_s, u"staging"_s, u"two words"_s, u"* odd"_s,
                            u"production"_s};
        project.active = u"staging"_s;
        XdgPreferenceStore preferences;
        // quorvel runs as a separate process, so the project must be saved and not just held in
        // memory.
        saveProjects(preferences, {project});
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

    // Each shell has its own column, because the three differ in quoting, in when they show
    // options and in how they mark folders.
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
        QTest::addRow("profiles in the project folder")
            << u"quorvel run "_s << u"api"_s
            << QStringList{uR"(\*\ odd)"_s, u"default"_s, u"production"_s, u"staging"_s,
                           uR"(two\ words)"_s}
            << all << all;
        // The same profiles as in the row above: the project is also found from a folder inside
        // it.
        QTest::addRow("profiles below the project folder")
            << u"quorvel run "_s << u"api/src"_s
            << QStringList{uR"(\*\ odd)"_s, u"default"_s, u"production"_s, u"staging"_s,
                           uR"(two\ words)"_s}
            << all << all;
        // Only "staging" starts with "st", so the other four profiles must drop out.
        QTest::addRow("a started name")
            << u"quorvel run st"_s << u"api"_s << QStringList{u"staging"_s}
            << QStringList{u"staging"_s} << QStringList{u"staging"_s};
        QTest::addRow("a started name with a blank")
            << u"quorvel run tw"_s << u"api"_s << QStringList{uR"(two\ words)"_s}
            << QStringList{u"two words"_s} << QStringList{u"two words"_s};
        // "elsewhere" lies beside the project folder, not inside it, so no project applies.
        QTest::addRow("outside every project") << u"quorvel run "_s << u"elsewhere"_s
                                               << QStringList{} << QStringList{} << QStringList{};
        const QStringList commandWords{u"add"_s,    u"delete"_s,  u"diff"_s,   u"edit"_s,
                                       u"export"_s, u"help"_s,    u"lint"_s,   u"list"_s,
                                       u"new"_s,    u"protect"_s, u"remove"_s, u"rename"_s,
                                       u"run"_s,    u"status"_s,  u"switch"_s, u"unprotect"_s};
        // Options come first because "-" sorts before letters, which keeps this list in the order
        // that the sorted offers have.
        const QStringList wordsAndOptions =
            QStringList{u"--help"_s, u"--version"_s, u"-V"_s, u"-h"_s} + commandWords;
        // fish holds its options back until a dash is typed, so it offers the command words alone.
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
              "quorvel edit ", "quorvel new copy --from ", "quorvel new --from ", "quorvel rename ",
              "quorvel delete ", "quorvel delete --yes ", "quorvel protect ", "quorvel unprotect ",
              "quorvel export ", "quorvel export --format json "})
            QTest::addRow("a profile: %s", line)
                << QString::fromUtf8(line) << u"api"_s << typed << all << all;
        // In these lines the places for a profile are already filled, as after the two of diff, or
        // the next word is a new name, as after "new " and "rename staging ", or the command takes
        // no profile, as with status and remove.
        for (const char* line :
             {"quorvel diff staging default ", "quorvel new ", "quorvel new --from staging ",
              "quorvel rename staging ", "quorvel delete staging ", "quorvel switch staging ",
              "quorvel export staging ", "quorvel status ", "quorvel remove "})
            QTest::addRow("no profile: %s", line)
                << QString::fromUtf8(line) << u"api"_s << QStringList{} << QStringList{}
                << QStringList{};
        // The part typed after --from is matched against the profiles, although "copy" is a name
        // that does not exist yet.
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
        // The options are still offered after the profile, and "--s" leaves only the one that
        // starts with it.
        QTest::addRow("options of switch after its profile")
            << u"quorvel switch staging --s"_s << u"api"_s << QStringList{u"--save-edits"_s}
            << QStringList{u"--save-edits"_s} << QStringList{u"--save-edits"_s};
        QTest::addRow("an option given already")
            << u"quorvel switch --save-edits --"_s << u"api"_s << QStringList{u"--discard-edits"_s}
            << QStringList{u"--discard-edits"_s} << QStringList{u"--discard-edits"_s};
        // edit has --keep-edits where switch has --save-edits, so the two commands cannot share
        // one list.
        QTest::addRow("options of edit") << u"quorvel edit staging --"_s << u"api"_s
                                         << QStringList{u"--discard-edits"_s, u"--keep-edits"_s}
                                         << QStringList{u"--discard-edits"_s, u"--keep-edits"_s}
                                         << QStringList{u"--discard-edits"_s, u"--keep-edits"_s};
        // A single dash is enough to bring up the option.
        QTest::addRow("options of remove")
            << u"quorvel remove -"_s << u"api"_s << QStringList{u"--yes"_s}
            << QStringList{u"--yes"_s} << QStringList{u"--yes"_s};
        QTest::addRow("options of delete")
            << u"quorvel delete staging --"_s << u"api"_s << QStringList{u"--yes"_s}
            << QStringList{u"--yes"_s} << QStringList{u"--yes"_s};
        // The option stands before the profile and still counts as given. As delete offers no
        // other, nothing is left.
        QTest::addRow("--yes given already") << u"quorvel delete --yes staging --"_s << u"api"_s
                                             << QStringList{} << QStringList{} << QStringList{};
        QTest::addRow("options of status")
            << u"quorvel status --"_s << u"api"_s << QStringList{u"--all"_s}
            << QStringList{u"--all"_s} << QStringList{u"--all"_s};
        QTest::addRow("options of new")
            << u"quorvel new copy --"_s << u"api"_s << QStringList{u"--from"_s}
            << QStringList{u"--from"_s} << QStringList{u"--from"_s};
        QTest::addRow("options of export")
            << u"quorvel export staging --"_s << u"api"_s << QStringList{u"--format"_s}
            << QStringList{u"--format"_s} << QStringList{u"--format"_s};
        const QStringList formats{u"dotenv"_s, u"fish"_s, u"json"_s, u"sh"_s};
        // After "--format " the value of the option is expected, so neither profiles nor further
        // options may appear.
        QTest::addRow("formats of export")
            << u"quorvel export staging --format "_s << u"api"_s << formats << formats << formats;
        // The format is completed even though no profile has been typed yet.
        QTest::addRow("a started format")
            << u"quorvel export --format j"_s << u"api"_s << QStringList{u"json"_s}
            << QStringList{u"json"_s} << QStringList{u"json"_s};

        // fish marks a folder with its slash; bash and zsh add it when the folder is chosen.
        QTest::addRow("folders after add") << u"quorvel add "_s << u"api"_s << QStringList{u"src"_s}
                                           << QStringList{u"src/"_s} << QStringList{u"src"_s};
        // The one folder that add takes is already there, so the next word gets no offers.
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
        // The fetched variable named folder hides the method, hence "this->". The first shell that
        // differs ends the row, so the shells after it are not asked.
        QCOMPARE(bashOffers(line, this->folder(folder)), bash);
        QCOMPARE(fishOffers(line, this->folder(folder)), fish);
        QCOMPARE(zshOffers(line, this->folder(folder)), zsh);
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
        // Looks for "bash" among the offers instead of comparing the full list, since other
        // commands starting with "bas" depend on the machine. bash itself is certain to be there,
        // as initTestCase has looked for it.
        QVERIFY2(bashOffers(line, folder(u"api"_s)).contains(u"bash"_s),
                 qPrintable(bashOffers(line, folder(u"api"_s)).join(u' ')));
        QVERIFY2(fishOffers(line, folder(u"api"_s)).contains(u"bash"_s),
                 qPrintable(fishOffers(line, folder(u"api"_s)).join(u' ')));
        QVERIFY2(zshOffers(line, folder(u"api"_s)).contains(u"bash"_s),
                 qPrintable(zshOffers(line, folder(u"api"_s)).join(u' ')));
    }
};

QTEST_GUILESS_MAIN(CompletionTest)
#include "tst_completion.moc"
