/*
 * Feeds dotenv texts to DotEnv::ShellModel::read with one fixed environment and checks what it
 * says a shell would do with them. Each data row holds a text and the strings expected of it. The
 * test slot turns the reading into strings of the same form through described(), so one list
 * comparison covers order, lines, outcome, key, value, rules and failure together. Rows share
 * nothing but the constant environment, so a row can be added or changed alone.
 */
#include "DescribedEntries.h"
#include "ShellModel.h"

#include <QTest>

using namespace Qt::StringLiterals;
using DotEnv::ReadEntry;
using DotEnv::ReadOutcome;

namespace {

// What the shell's process environment holds for the model.
const DotEnv::Environment environment{{u"HOME"_s, u"/home/reader"_s}, {u"DEFINED"_s, u"defined"_s}};

// Lines count from zero: the newlines before the offset are the line number. The offset is cut to
// the text's length because first() must not be asked for more. In "A=1\nB=2\n" offset 4 gives 1,
// and the end of the text gives 2.
int lineOf(const QString& text, qsizetype offset)
{
    return int(QStringView(text).first(std::min(offset, text.size())).count(u'\n'));
}

QString outcomeName(ReadOutcome outcome)
{
    switch (outcome) {
    case ReadOutcome::value:
        return u"value"_s;
    case ReadOutcome::ignored:
        return u"ignored"_s;
    case ReadOutcome::error:
        return u"error"_s;
    case ReadOutcome::command:
        return u"command"_s;
    case ReadOutcome::printed:
        return u"printed"_s;
    }
    return {};
}

// "lines outcome key=value rules", lines as "first-last" when the entry goes on over lines, so
// that a failure shows which entry differs and how.
QStringList described(const QString& text, const DotEnv::Reading& reading)
{
    QStringList entries;
    // A failed reading still lists the entries read before the failure, so the mark goes first as
    // a string of its own.
    if (reading.failed) {
        entries.append(u"failed"_s);
    }
    for (const ReadEntry& entry : reading.entries) {
        const int first = lineOf(text, entry.start);
        const int last = lineOf(text, entry.end);
        QString line = first == last ? QString::number(first) : u"%1-%2"_s.arg(first).arg(last);
        line += u' ' + outcomeName(entry.outcome) + u' ' + entry.key;
        // Only a value outcome shows its text. For the other outcomes the key stands alone, so a
        // row says nothing about their value.
        if (entry.outcome == ReadOutcome::value) {
            line += u'=' + entry.value;
        }
        const QString rules = DescribedEntries::ruleNames(entry.rules);
        if (!rules.isEmpty()) {
            line += u' ' + rules;
        }
        entries.append(line);
    }
    return entries;
}

} // namespace

class ShellModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesSayWhatTheShellDid_data();
    void entriesSayWhatTheShellDid();
};

void ShellModelTest::entriesSayWhatTheShellDid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::addRow("plain") << u"KEY=value\n"_s << QStringList{u"0 value KEY=value"_s};
    QTest::addRow("whole value quoted") << u"KEY=\"a b\"\n"_s << QStringList{u"0 value KEY=a b"_s};
    // Quotes around the whole value, as in the row above, name no rule; quotes within it do,
    // though the shell drops both.
    QTest::addRow("quotes inside the value")
        << u"KEY=a\"b\"'c'\n"_s << QStringList{u"0 value KEY=abc quoteKept"_s};
    QTest::addRow("escape outside quotes")
        << u"KEY=a\\$b\\\\\n"_s << QStringList{u"0 value KEY=a$b\\ escape"_s};
    // Between double quotes a backslash before n is plain text, so both characters stay and no
    // escape is noted.
    QTest::addRow("backslash kept in double quotes")
        << u"KEY=\"a\\nb\"\n"_s << QStringList{u"0 value KEY=a\\nb"_s};
    QTest::addRow("expansion") << u"KEY=${DEFINED}/$UNSET\n"_s
                               << QStringList{u"0 value KEY=defined/ expansion"_s};
    QTest::addRow("earlier key expanded")
        << u"A=1\nB=${A}2\n"_s << QStringList{u"0 value A=1"_s, u"1 value B=12 expansion"_s};
    QTest::addRow("inline comment")
        << u"KEY=a # note\n"_s << QStringList{u"0 value KEY=a inlineComment"_s};
    QTest::addRow("hash inside a word") << u"KEY=a#b\n"_s << QStringList{u"0 value KEY=a#b"_s};
    QTest::addRow("comment lines are no entries") << u"# A=1\n  # B=2\n\n"_s << QStringList{};
    QTest::addRow("two assignments")
        << u"A=1 B=2\n"_s << QStringList{u"0 value A=1 shellWords"_s, u"0 value B=2 shellWords"_s};
    // The shell would run b with KEY set for that command alone, so no value is left behind.
    QTest::addRow("blanks make a command")
        << u"KEY=a b\n"_s << QStringList{u"0 command KEY shellWords"_s};
    QTest::addRow("blank after equals")
        << u"KEY= b\n"_s << QStringList{u"0 command KEY shellWords,blanks"_s};
    QTest::addRow("blank before equals")
        << u"KEY =b\n"_s << QStringList{u"0 command KEY shellWords,blanks"_s};
    QTest::addRow("key that is no name") << u"k.d=1\n"_s << QStringList{u"0 command k.d keyForm"_s};
    QTest::addRow("key with a blank")
        << u"K K=1\n"_s << QStringList{u"0 command K K shellWords,keyForm"_s};
    // Assignments before a special builtin such as the colon outlast it, unlike those before an
    // ordinary command.
    QTest::addRow("assignment before a special builtin")
        << u"KEY=a :\n"_s << QStringList{u"0 value KEY=a shellWords"_s};
    QTest::addRow("export") << u"export KEY=1\n"_s << QStringList{u"0 value KEY=1"_s};
    // An inherited name is exported with the environment's value. A name without one is ignored,
    // which is no failure.
    QTest::addRow("export of an inherited name")
        << u"export HOME UNSET\n"_s
        << QStringList{u"0 value HOME=/home/reader shellWords"_s, u"0 ignored UNSET shellWords"_s};
    QTest::addRow("export of a bad name")
        << u"A=1\nexport k-d=1\n"_s
        << QStringList{u"failed"_s, u"0 value A=1"_s, u"1 error k-d keyForm"_s};
    QTest::addRow("double quotes over lines")
        << u"KEY=\"a\nb\"\nNEXT=1\n"_s
        << QStringList{u"0-1 value KEY=a\nb multiLine"_s, u"2 value NEXT=1"_s};
    QTest::addRow("line continuation")
        << u"KEY=a\\\nb\n"_s << QStringList{u"0-1 value KEY=ab escape,multiLine"_s};
    QTest::addRow("cr lf keeps the cr")
        << u"KEY=a\r\n"_s << QStringList{u"0 value KEY=a\r blanks"_s};
    QTest::addRow("no-break space is text")
        << u"KEY=\u00A0a\n"_s << QStringList{u"0 value KEY=\u00A0a blanks"_s};
    QTest::addRow("unterminated quote")
        << u"A=1\nKEY=\"x\nB=2\n"_s
        << QStringList{u"failed"_s, u"0 value A=1"_s, u"1-3 error KEY multiLine"_s};
    QTest::addRow("error when unset")
        << u"KEY=${UNSET?}\n"_s << QStringList{u"failed"_s, u"0 error KEY expansion"_s};
    // The expansion itself assigns NEW, so one line gives two entries, the side effect first.
    QTest::addRow("assign default")
        << u"KEY=${NEW:=x}\n"_s
        << QStringList{u"0 value NEW=x expansion"_s, u"0 value KEY=x expansion"_s};
    QTest::addRow("command keeps no assignment")
        << u"KEY=1\nKEY=2 b\n"_s << QStringList{u"0 value KEY=1"_s, u"1 command KEY shellWords"_s};
    // What stands before the ampersand runs in a subshell and its assignment is lost; C comes
    // after it and stays.
    QTest::addRow("background") << u"A=1 &\nB=x&C=2\n"_s
                                << QStringList{u"0 command A command"_s, u"1 command B command"_s,
                                               u"1 value C=2"_s};
    QTest::addRow("background command")
        << u"K=1 b &\nc&\n"_s
        << QStringList{u"0 command K shellWords,command"_s, u"1 command c command"_s};
    // The entry has no key, hence the two blanks in a row after "error".
    QTest::addRow("background alone")
        << u"A=1\n&\n"_s << QStringList{u"failed"_s, u"0 value A=1"_s, u"1-2 error  multiLine"_s};
    QTest::addRow("and list is not followed")
        << u"A=1 && B=2\nC=3\n"_s << QStringList{u"failed"_s, u"0 error A command"_s};
    QTest::addRow("command substitution")
        << u"Y=$(echo hi)\nZ=1\n"_s
        << QStringList{u"0 printed Y expansion,command"_s, u"1 value Z=1"_s};
    QTest::addRow("command substitution printing nothing")
        << u"Y=$(b c)x\n"_s << QStringList{u"0 value Y=x expansion"_s};
    // What a substitution prints is not known, and neither is its status, so V and W are marked as
    // printed too. The plain assignment to W then leaves status 0, which makes U a known value
    // again.
    QTest::addRow("value and status made with a printed one")
        << u"Y=`echo hi`\nV=$?\nW=$Y\nU=$?\n"_s
        << QStringList{u"0 printed Y expansion,command"_s, u"1 printed V expansion,command"_s,
                       u"2 printed W expansion,command"_s, u"3 value U=0 expansion"_s};
    QTest::addRow("command word printed is not followed")
        << u"$(echo true) B=2\n"_s << QStringList{u"failed"_s, u"0 error $(echo true) B command"_s};
    QTest::addRow("command substitution left open")
        << u"Y=$(echo hi\nZ=1\n"_s << QStringList{u"failed"_s, u"0-2 error Y multiLine"_s};
    // In an assignment a tilde is expanded at the start and after a colon, here from HOME in the
    // environment above.
    QTest::addRow("tilde") << u"Z=~/bin:~\n"_s
                           << QStringList{u"0 value Z=/home/reader/bin:/home/reader expansion"_s};
    QTest::addRow("nul characters are dropped")
        << u"KEY=a"_s + QChar(0) + u"b\n"_s << QStringList{u"0 value KEY=ab"_s};
}

void ShellModelTest::entriesSayWhatTheShellDid()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QCOMPARE(described(text, DotEnv::ShellModel::read(text, environment)), entries);
}

QTEST_GUILESS_MAIN(ShellModelTest)
#include "tst_shellmodel.moc"
