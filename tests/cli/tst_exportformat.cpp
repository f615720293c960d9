// The texts `quorvel export` prints, read back by the programs they are for: real bash, dash
// and fish evaluating them as their users do, Qt's JSON reader, this project's dotenv reader
// and python-dotenv.
#include "DotEnv.h"
#include "ExportFormat.h"
#include "PrintableAscii.h"
#include "TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Variables = QHash<QString, QString>;

// The outcome of one program run. Both outputs are filled in by runProgram even when ran is false,
// so that a failing check can show what the program said.
struct Evaluated
{
    bool ran = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end with an empty standard input. A program that can't be started, takes
// over 20 seconds, crashes or exits with anything but 0 gives ran = false, which also lets a
// caller probe whether something is installed.
Evaluated runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.closeWriteChannel();
    // The wait must come first, since the exit status and code mean nothing before the process has
    // ended. If the time runs out, the QProcess destructor kills the child on return.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {false, process.readAllStandardOutput(), process.readAllStandardError()};
    }
    return {true, process.readAllStandardOutput(), process.readAllStandardError()};
}

// The value of `name` once the shell has evaluated the exported text as its users do it: the
// text comes out of a command substitution, as from quorvel itself.
Evaluated evaluatedBy(const QString& shell, const QString& textFile, const QString& name)
{
    // fish splits the substitution at line feeds and eval joins the pieces with blanks, so a raw
    // line feed inside an exported value would come back as a blank. The text for fish must write
    // it some other way.
    if (shell == u"fish") {
        return runProgram(u"fish"_s, {u"--no-config"_s, u"-c"_s,
                                      u"eval (cat $argv[1]); printenv $argv[2]"_s, textFile, name});
    }
    // The file becomes $0 and the name $1. The substitution drops line feeds at the end of the
    // text, which does no harm to a value ending in one, because its closing quote comes after it.
    // printenv fails for a missing variable, and then ran is false.
    return runProgram(shell,
                      {u"-c"_s, u"eval \"$(cat \"$0\")\"; printenv \"$1\""_s, textFile, name});
}

// What a shell shows of its own state once it has evaluated the text: the variable that is to
// arrive, its ids, umask and folder, each on a line. Run once with the text of GOOD alone, it is
// what any other text with GOOD must leave as well.
const QString stateScript =
    u"printenv GOOD; id -u; id -g; umask; pwd; printenv PATH; bash -c true"_s;

// The text evaluated as a script, or typed into an interactive shell, which shows a prompt
// (and runs what prompts run) before each command. Standard error is given back only by the
// script: an interactive shell without a terminal writes its prompts and job-control notes there.
Evaluated stateAfter(const QString& shell, const QString& textFile, bool interactive)
{
    // stateScript uses plain commands and semicolons, so fish can run it unchanged. Its last
    // command starts a new bash, which would read a file named by BASH_ENV. That command also
    // decides the exit code, so ran = true doesn't show that GOOD arrived; callers look at the
    // output for that.
    if (shell == u"fish") {
        return runProgram(u"fish"_s, {u"--no-config"_s, u"-c"_s,
                                      u"eval (cat $argv[1]); "_s + stateScript, textFile});
    }
    // Each command gets a line of its own, so that an interactive shell prompts before each of
    // them. Text typed on standard input has no arguments, so the file's path is written into it
    // in single quotes and must not contain one itself.
    const QString evaluation = u"eval \"$(cat '"_s + textFile + u"')\"\n"_s +
                               QString(stateScript).replace(u"; "_s, u"\n"_s) + u'\n';
    if (!interactive) {
        return runProgram(shell, {u"-c"_s, evaluation});
    }
    QProcess process;
    // -i makes the shell interactive although its input is a pipe; the other options keep startup
    // files out. Whatever isn't bash gets zsh's options, so a further shell needs a case here.
    process.start(shell, shell == u"bash" ? QStringList{u"--norc"_s, u"--noprofile"_s, u"-i"_s}
                                          : QStringList{u"-f"_s, u"-i"_s});
    process.write(evaluation.toUtf8());
    // The channel closes after the buffered text has been written. The end of file then ends the
    // interactive shell, which would otherwise wait for more input until the time runs out.
    process.closeWriteChannel();
    // Unlike runProgram, this doesn't look at the exit code; the caller judges an interactive run
    // by its output.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
        return {false, process.readAllStandardOutput(), {}};
    }
    return {true, process.readAllStandardOutput(), {}};
}

// Each call overwrites the same file, so a text has to be evaluated before the next one is
// written. A failed open or a short write gives a null string. The file is closed on return, which
// puts the text on disk before a shell reads it.
QString writtenTo(const QTemporaryDir& folder, const QByteArray& text)
{
    const QString path = folder.filePath(u"exported"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        return QString();
    }
    return path;
}

} // namespace

class ExportFormatTest : public QObject
{
    Q_OBJECT

private:
    // Holds the exported text and, in some tests, the marker RAN and the script RAN.sh. It lasts
    // for the whole class, so those tests remove RAN before they begin.
    QTemporaryDir m_folder;

    // Adds the column and the rows that several tests share. It is no slot, so Qt Test doesn't run
    // it as a test. Call it before adding further rows, because the column must exist by then.
    static void values()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("plain") << u"abc123"_s;
        QTest::addRow("empty") << QString();
        QTest::addRow("single quote") << u"it's"_s;
        QTest::addRow("quote at both ends") << u"'quoted'"_s;
        // A backslash before a quote is read differently by the shells: inside single quotes, bash
        // and dash take it literally, while fish takes it as an escape for the quote.
        QTest::addRow("escaped quote") << u"a\\'b"_s;
        QTest::addRow("double quotes") << u"say \"hi\""_s;
        QTest::addRow("backquotes") << u"`id` and $(id)"_s;
        QTest::addRow("dollar") << u"$HOME ${HOME} $"_s;
        QTest::addRow("backslashes") << u"\\ \\\\ \\n \\"_s;
        QTest::addRow("blanks around") << u"  two  blanks  "_s;
        QTest::addRow("hash") << u"a #not a comment"_s;
        QTest::addRow("equals") << u"a=b==c"_s;
        QTest::addRow("tab") << u"a\tb\t"_s;
        QTest::addRow("semicolon and ampersand") << u"a; b && c | d > e"_s;
        QTest::addRow("non-ASCII") << u"Grüße 東京 \U0001F44D \u202Eevil"_s;
        QTest::addRow("every printable ASCII character") << everyPrintableAscii();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void shellsReadValuesBack_data()
    {
        values();
        // Values with line breaks are added here and not in values(), because the dotenv test uses
        // that table too and its format can't hold them.
        QTest::addRow("line feeds") << u"one\ntwo\n\nthree\n"_s;
        QTest::addRow("carriage return") << u"a\r\nb\r"_s;
        QTest::addRow("quote and line feed") << u"'\n'"_s;
    }

    void shellsReadValuesBack()
    {
        QFETCH(QString, value);
        // OTHER sorts before QUORVEL_VALUE and ends in a lone quote. If that quote were written
        // wrongly, it would swallow the assignment that follows it.
        const Variables variables{{u"QUORVEL_VALUE"_s, value}, {u"OTHER"_s, u"o'"_s}};
        for (const QString& shell : {u"bash"_s, u"dash"_s, u"fish"_s}) {
            if (QStandardPaths::findExecutable(shell).isEmpty()) {
                QSKIP(qPrintable(shell + u" is not installed (run scripts/install-deps.sh)"_s));
            }
            const ExportFormat format = shell == u"fish" ? ExportFormat::fish : ExportFormat::sh;
            const ExportedVariables exported = exportVariables(variables, format);
            QCOMPARE(exported.warnings, QStringList());
            const QString file = writtenTo(m_folder, exported.text);
            QVERIFY(!file.isEmpty());
            const Evaluated evaluated = evaluatedBy(shell, file, u"QUORVEL_VALUE"_s);
            QVERIFY2(evaluated.ran, qPrintable(shell + u": "_s + QString::fromUtf8(evaluated.err)));
            QCOMPARE(evaluated.err, QByteArray());
            // printenv adds one line feed to the value, so a value that itself ends in one must
            // come back with two.
            QCOMPARE(QString::fromUtf8(evaluated.out), value + u'\n');
        }
    }

    // Whatever a value holds, evaluating the text runs nothing but the assignments.
    void shellsRunNothingElse_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("closing single quote") << u"'; touch RAN; '"_s;
        QTest::addRow("escaped closing quote") << u"\\'; touch RAN; echo \\'"_s;
        QTest::addRow("command substitution") << u"$(touch RAN)`touch RAN`"_s;
        QTest::addRow("fish substitution") << u"(touch RAN)"_s;
        QTest::addRow("line break then a command") << u"x'\ntouch RAN\n'"_s;
    }

    void shellsRunNothingElse()
    {
        QFETCH(QString, value);
        // The marker needs a full path: a bare "touch RAN" would create the file in the working
        // folder, where the check below doesn't look.
        const QString ran = m_folder.filePath(u"RAN"_s);
        QFile::remove(ran);
        // replace() changes value itself as well as returning it, so the comparison further down
        // expects the text with the full path in it.
        const Variables variables{{u"V"_s, value.replace(u"RAN"_s, ran)}};
        for (const QString& shell : {u"bash"_s, u"dash"_s, u"fish"_s}) {
            const ExportFormat format = shell == u"fish" ? ExportFormat::fish : ExportFormat::sh;
            const QString file = writtenTo(m_folder, exportVariables(variables, format).text);
            const Evaluated evaluated = evaluatedBy(shell, file, u"V"_s);
            QVERIFY2(evaluated.ran, qPrintable(shell));
            // Both checks are needed. An export that dropped the variable would leave no marker
            // either, so the value has to arrive and the marker has to be absent.
            QCOMPARE(QString::fromUtf8(evaluated.out), value + u'\n');
            QVERIFY2(!QFile::exists(ran), qPrintable(shell));
        }
    }

    void jsonReadsValuesBack_data()
    {
        values();
        QTest::addRow("line feeds") << u"one\ntwo\n"_s;
        // QStringLiteral takes the length from the literal, so the string has three characters
        // with the NUL in the middle and doesn't end there.
        QTest::addRow("NUL") << QStringLiteral("a\0b");
    }

    void jsonReadsValuesBack()
    {
        QFETCH(QString, value);
        // JSON keys may hold blanks, so the second name must come through without a warning,
        // though the shell formats would leave it out.
        const Variables variables{{u"V"_s, value}, {u"not a shell name"_s, u"x"_s}};
        const ExportedVariables exported = exportVariables(variables, ExportFormat::json);
        QCOMPARE(exported.warnings, QStringList());
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(exported.text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.object().toVariantHash(),
                 (QVariantHash{{u"V"_s, value}, {u"not a shell name"_s, u"x"_s}}));
    }

    // Quorvel's own reader gets every value back exactly. A value that python-dotenv reads back
    // the same carries no warning; one with a warning is one it could not.
    void dotenvReadsValuesBack_data() { values(); }

    void dotenvReadsValuesBack()
    {
        QFETCH(QString, value);
        const Variables variables{{u"V"_s, value}, {u"A-B.c"_s, u"1"_s}};
        const ExportedVariables exported = exportVariables(variables, ExportFormat::dotenv);
        // Compares the whole table, including the name A-B.c, which no shell here could take but
        // this format must keep.
        QCOMPARE(DotEnv::parse(QString::fromUtf8(exported.text)), variables);
        QVERIFY(exported.warnings.size() <= 1);

        // A warning is allowed for V alone. The value has already come back through DotEnv above,
        // so what this return skips is just the comparison with python-dotenv.
        if (!exported.warnings.isEmpty()) {
            QVERIFY(exported.warnings.constFirst().startsWith(u"quorvel export: V: "_s));
            return;
        }
        // Importing the module and doing nothing else tells whether it is there: a failed import
        // exits with a code other than 0, which runProgram reports as not run.
        if (!runProgram(u"python3"_s, {u"-c"_s, u"import dotenv"_s}).ran) {
            QSKIP("python3-dotenv is not installed (run scripts/install-deps.sh)");
        }
        const QString file = writtenTo(m_folder, exported.text);
        // sys.stdout.write adds no line feed, so the output is compared with the bare value. A
        // missing V raises an error, which ends in ran = false.
        const Evaluated python = runProgram(
            u"python3"_s,
            {u"-c"_s,
             u"import sys, dotenv; sys.stdout.write(dotenv.dotenv_values(sys.argv[1])['V'])"_s,
             file});
        QVERIFY2(python.ran, python.err.constData());
        QCOMPARE(QString::fromUtf8(python.out), value);
    }

    // A value with a line break cannot be written for the line-based reader, and a name of
    // blanks or a "#" would not read back: such a variable is left out, with a warning.
    void dotenvLeavesOutWhatCannotReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addRow("line feed") << u"V"_s << u"a\nb"_s;
        // U+2028 is a Unicode line separator. It has to count as a line break although it is not a
        // line feed.
        QTest::addRow("line separator") << u"V"_s << u"a\u2028b"_s;
        QTest::addRow("NUL") << u"V"_s << QStringLiteral("a\0b");
        QTest::addRow("name with blank at end") << u"V "_s << u"x"_s;
        QTest::addRow("name starting a comment") << u"#V"_s << u"x"_s;
    }

    void dotenvLeavesOutWhatCannotReadBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const ExportedVariables exported =
            exportVariables({{name, value}, {u"KEPT"_s, u"1"_s}}, ExportFormat::dotenv);
        // The exact text shows that the left-out variable leaves no half-written line behind and
        // that the one beside it is still written.
        QCOMPARE(exported.text, QByteArray("KEPT=1\n"));
        QCOMPARE(exported.warnings.size(), 1);
    }

    // A dotenv reader commonly skips a leading "export " in front of a name. Written without care,
    // this variable would read back as X, so the whole table is compared, name included.
    void dotenvNameThatStartsWithExport()
    {
        const Variables variables{{u"export X"_s, u"1"_s}};
        const ExportedVariables exported = exportVariables(variables, ExportFormat::dotenv);
        QCOMPARE(DotEnv::parse(QString::fromUtf8(exported.text)), variables);
    }

    // Names the shells cannot take are left out with one escaped line each and never a value.
    void shellsLeaveOutOtherNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The name as the warning must show it. Control characters become \x and two hex digits,
        // while printable ones stay as they are, a non-ASCII letter included.
        QTest::addColumn<QString>("warning");
        QTest::addRow("digit first") << u"1A"_s << u"v1"_s << u"1A"_s;
        QTest::addRow("dash") << u"A-B"_s << u"v2"_s << u"A-B"_s;
        QTest::addRow("dot") << u"a.b"_s << u"v3"_s << u"a.b"_s;
        QTest::addRow("blank") << u"export X"_s << u"v4"_s << u"export X"_s;
        QTest::addRow("non-ASCII letter") << u"\u00C9T\u00C9"_s << u"v5"_s << u"\u00C9T\u00C9"_s;
        QTest::addRow("escape sequence") << u"A\u001B[2J"_s << u"v6"_s << u"A\\x1b[2J"_s;
        // The line feed must show as \x0a, or the warning would run over two lines.
        QTest::addRow("line break") << u"A\nB"_s << u"v7"_s << u"A\\x0aB"_s;
        QTest::addRow("NUL in name") << QStringLiteral("A\0B") << u"v8"_s << u"A\\x00B"_s;
        // The name is fine here and the value is the reason: an environment variable ends at its
        // first NUL, so this value could not arrive whole.
        QTest::addRow("NUL in value") << u"NULVALUE"_s << QStringLiteral("v\0") << u"NULVALUE"_s;
    }

    void shellsLeaveOutOtherNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, warning);
        const Variables variables{{name, value}, {u"GOOD"_s, u"g"_s}};
        for (const ExportFormat format : {ExportFormat::sh, ExportFormat::fish}) {
            const ExportedVariables exported = exportVariables(variables, format);
            QCOMPARE(exported.warnings.size(), 1);
            QVERIFY2(exported.warnings.constFirst().startsWith(u"quorvel export: left out "_s +
                                                               warning + u": "_s),
                     qPrintable(exported.warnings.constFirst()));
            // The values v1 to v8 are chosen so that they occur in neither the names nor the
            // wording of the warning. A new row needs such a value too, or this check would fail
            // for the wrong reason.
            QVERIFY(!exported.warnings.constFirst().contains(value));
            QVERIFY(!exported.text.contains(value.toUtf8()));
            QVERIFY(exported.text.contains("GOOD"));
        }
    }

    // A profile may hold the names the shell keeps for itself, as a cloned project's .env can.
    // Evaluated, they would run a command at the next prompt, give a root shell another user,
    // or stop the evaluation at a read-only one; they are left out with a line each, and the
    // shell after the evaluation is the one it was, with the other variable arrived.
    void shellsLeaveOutTheirOwnVariables_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // RAN stands for a file that must not appear
        // Makes one row for each shell in the blank-separated list, tagged with shell and name.
        // With the list "bash zsh dash", the name PS1 gives the rows "bash PS1", "zsh PS1" and
        // "dash PS1".
        const auto add = [](const QString& shells, const QString& name, const QString& value) {
            for (const QString& shell : shells.split(u' ')) {
                QTest::addRow("%s %s", qPrintable(shell), qPrintable(name))
                    << shell << name << value;
            }
        };
        const QString all = u"bash zsh dash"_s;
        add(all, u"PROMPT_COMMAND"_s, u"touch RAN"_s);
        add(all, u"PS0"_s, u"$(touch RAN)"_s);
        add(all, u"PS1"_s, u"$(touch RAN)"_s);
        add(all, u"PS4"_s, u"$(touch RAN)"_s);
        // After the replacement in the test, this names the script that creates the marker. bash
        // reads BASH_ENV when it starts for a script, which is what the last command of
        // stateScript sets off.
        add(all, u"BASH_ENV"_s, u"RAN.sh"_s);
        add(all, u"ENV"_s, u"RAN.sh"_s);
        add(all, u"IFS"_s, u"/"_s);
        add(all, u"PWD"_s, u"/"_s);
        add(all, u"OLDPWD"_s, u"/"_s);
        add(all, u"CDPATH"_s, u"/"_s);
        add(all, u"PPID"_s, u"1"_s);
        // bash keeps UID and EUID read-only, so assigning them is an error there, while zsh takes
        // the assignment as a request to change its own ids. The id commands in stateScript would
        // show the second.
        add(all, u"UID"_s, u"65534"_s);
        add(all, u"EUID"_s, u"65534"_s);
        add(all, u"GID"_s, u"65534"_s);
        add(all, u"EGID"_s, u"65534"_s);
        add(all, u"USERNAME"_s, u"nobody"_s);
        add(all, u"BASHOPTS"_s, u"extglob"_s);
        add(all, u"SHELLOPTS"_s, u"xtrace"_s);
        add(all, u"BASH_CMDS"_s, u"/usr/bin/false"_s);
        add(all, u"HISTFILE"_s, u"RAN"_s);
        add(all, u"TMOUT"_s, u"1"_s);
        add(all, u"LINENO"_s, u"7"_s);
        add(all, u"status"_s, u"1"_s);
        add(all, u"history"_s, u"x"_s);
        // In zsh, path is an array tied to PATH, so assigning it would change where commands are
        // found. stateScript prints PATH and would show the difference.
        add(all, u"path"_s, u"/nonexistent"_s);
        add(all, u"fpath"_s, u"/nonexistent"_s);
        add(all, u"precmd_functions"_s, u"touch"_s);
        add(all, u"ZDOTDIR"_s, u"/nonexistent"_s);
        add(all, u"STTY"_s, u"-echo"_s);
        const QString fish = u"fish"_s;
        add(fish, u"status"_s, u"1"_s);
        add(fish, u"pipestatus"_s, u"1"_s);
        add(fish, u"history"_s, u"x"_s);
        add(fish, u"PWD"_s, u"/"_s);
        add(fish, u"SHLVL"_s, u"9"_s);
        // fish ties this variable to the process's file mode mask, which stateScript prints.
        add(fish, u"umask"_s, u"000"_s);
        add(fish, u"hostname"_s, u"elsewhere"_s);
        add(fish, u"version"_s, u"0"_s);
        add(fish, u"FISH_VERSION"_s, u"0"_s);
        add(fish, u"_"_s, u"x"_s);
        add(fish, u"CDPATH"_s, u"/"_s);
        add(fish, u"fish_function_path"_s, u"/nonexistent"_s);
        add(fish, u"fish_pid"_s, u"1"_s);
    }

    void shellsLeaveOutTheirOwnVariables()
    {
        QFETCH(QString, shell);
        QFETCH(QString, name);
        QFETCH(QString, value);
        if (QStandardPaths::findExecutable(shell).isEmpty()) {
            QSKIP(qPrintable(shell + u" is not installed (run scripts/install-deps.sh)"_s));
        }
        const QString ran = m_folder.filePath(u"RAN"_s);
        QFile::remove(ran);
        // Written anew for the rows that name RAN.sh. A shell that reads this script leaves the
        // marker behind, and the last check looks for it.
        writeFile(ran + u".sh"_s, (u"touch '"_s + ran + u"'\n"_s).toUtf8());
        value.replace(u"RAN"_s, ran);
        const ExportFormat format = shell == u"fish" ? ExportFormat::fish : ExportFormat::sh;
        // bash and zsh also get a run with prompts, since stateAfter has interactive start options
        // for those two.
        const bool interactive = shell != u"fish" && shell != u"dash";

        // The baseline comes from the same shell with GOOD alone. It must be evaluated before the
        // second text is written, because both go to the same file.
        const QString alone =
            writtenTo(m_folder, exportVariables({{u"GOOD"_s, u"g"_s}}, format).text);
        const Evaluated before = stateAfter(shell, alone, false);
        QVERIFY2(before.ran, before.err.constData());
        // ran depends on the last command of stateScript alone, so this makes sure the baseline
        // really has GOOD in it. Otherwise two equally broken runs would compare as equal.
        QVERIFY(before.out.startsWith("g\n"));

        const ExportedVariables exported =
            exportVariables({{name, value}, {u"GOOD"_s, u"g"_s}}, format);
        const QString why = format == ExportFormat::fish ? u"fish uses it itself"_s
                                                         : u"bash, zsh or dash uses it itself"_s;
        QCOMPARE(exported.warnings,
                 QStringList{u"quorvel export: left out "_s + name + u": "_s + why});
        const QString file = writtenTo(m_folder, exported.text);
        const Evaluated after = stateAfter(shell, file, false);
        QVERIFY2(after.ran, after.err.constData());
        QCOMPARE(after.err, QByteArray());
        // Compares ids, mask, folder and PATH in one go, so a name that was let through shows up
        // if it changes one of them.
        QCOMPARE(after.out, before.out);
        if (interactive) {
            const Evaluated typed = stateAfter(shell, file, true);
            QVERIFY(typed.ran);
            // The interactive run is held against the script's baseline. That works because
            // prompts go to standard error, which leaves the same lines on standard output in both
            // kinds of run.
            QCOMPARE(typed.out, before.out);
        }
        // Comes last so that it covers the interactive run too, where a prompt could have created
        // the marker.
        QVERIFY(!QFile::exists(ran));
    }

    // PATH and HOME are the shell's too, but a profile that sets them means it, as for `run`.
    void shellsTakePathAndHome_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("PATH") << u"PATH"_s;
        QTest::addRow("HOME") << u"HOME"_s;
    }

    void shellsTakePathAndHome()
    {
        QFETCH(QString, name);
        // The value ends in the system's folders because printenv is looked up after the
        // evaluation: with PATH set to the first folder alone, the shell wouldn't find it. HOME
        // gets the same text, as a plain string.
        const QString value = m_folder.path() + u"/bin:/usr/bin:/bin"_s;
        for (const QString& shell : {u"bash"_s, u"zsh"_s, u"dash"_s, u"fish"_s}) {
            if (QStandardPaths::findExecutable(shell).isEmpty()) {
                QSKIP(qPrintable(shell + u" is not installed (run scripts/install-deps.sh)"_s));
            }
            const ExportFormat format = shell == u"fish" ? ExportFormat::fish : ExportFormat::sh;
            const ExportedVariables exported = exportVariables({{name, value}}, format);
            QCOMPARE(exported.warnings, QStringList());
            const Evaluated evaluated =
                evaluatedBy(shell, writtenTo(m_folder, exported.text), name);
            QVERIFY2(evaluated.ran, qPrintable(shell));
            QCOMPARE(QString::fromUtf8(evaluated.out), value + u'\n');
        }
    }

    // The same variables give the same text whatever order the table holds them in.
    void sortedByName()
    {
        // QHash has no fixed order, so the sorting must come from exportVariables. Names compare
        // character by character: capitals come before the underscore, which comes before small
        // letters, and B10 comes before B2 because 1 is less than 2.
        Variables variables;
        for (const QString& name : {u"b"_s, u"A"_s, u"_x"_s, u"a"_s, u"B2"_s, u"B10"_s}) {
            variables.insert(name, u"v"_s);
        }
        QCOMPARE(exportVariables(variables, ExportFormat::sh).text,
                 QByteArray("export A='v'\nexport B10='v'\nexport B2='v'\nexport _x='v'\n"
                            "export a='v'\nexport b='v'\n"));
        // fish's assignments stand on one line, joined by semicolons, with a single line feed at
        // the end. The line breaks between sh's statements would be lost in fish's command
        // substitution.
        QCOMPARE(exportVariables(variables, ExportFormat::fish).text,
                 QByteArray("set -gx A 'v'; set -gx B10 'v'; set -gx B2 'v'; set -gx _x 'v'; "
                            "set -gx a 'v'; set -gx b 'v'\n"));
        QCOMPARE(exportVariables(variables, ExportFormat::dotenv).text,
                 QByteArray("A=v\nB10=v\nB2=v\n_x=v\na=v\nb=v\n"));
        // The order is read from the text itself, since QJsonObject sorts its keys and would hide
        // a wrong one. A line such as "A": "v" split at its quotes has the name at index 1; lines
        // with just a brace have no colon and are passed over.
        QStringList jsonOrder;
        for (const QByteArray& line :
             exportVariables(variables, ExportFormat::json).text.split('\n')) {
            if (line.contains(':')) {
                jsonOrder.append(QString::fromUtf8(line.trimmed().split('"').value(1)));
            }
        }
        QCOMPARE(jsonOrder, (QStringList{u"A"_s, u"B10"_s, u"B2"_s, u"_x"_s, u"a"_s, u"b"_s}));
    }

    void formatNames()
    {
        QCOMPARE(exportFormatNamed(u"sh"_s), ExportFormat::sh);
        QCOMPARE(exportFormatNamed(u"fish"_s), ExportFormat::fish);
        QCOMPARE(exportFormatNamed(u"json"_s), ExportFormat::json);
        QCOMPARE(exportFormatNamed(u"dotenv"_s), ExportFormat::dotenv);
        // Names must match exactly. bash is a shell but not a format, and capitals don't count as
        // the same name; both give nullopt and not a default.
        QCOMPARE(exportFormatNamed(u"bash"_s), std::nullopt);
        QCOMPARE(exportFormatNamed(u"SH"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ExportFormatTest)
#include "tst_exportformat.moc"
