/*
 * Holds hand-written models of .env readers against the programs they model. Before the tests run,
 * all sample texts go through each program in one batch, and the answers are kept by reader; each
 * row then compares one text's model reading with the stored answers. Further tests write values
 * with DotEnv::quote and have the programs read them back. The last two tests give RealReaders a
 * temporary directory and check when a stored record may answer in place of a run. A program that
 * is unavailable leaves its checks out instead of failing them.
 */
#include "Disagreements.h"
#include "DotEnv.h"
#include "RealReaders.h"

#include <QTest>

using DotEnv::ReaderModels::Reader;

namespace {

// One sample. Its position in the array below is its identity: the test rows and the stored
// program answers both refer to it by index.
struct Line
{
    // Shown as the row's name in test output, so it should tell what is special about the text.
    const char* name;
    // A hex escape takes in each hex digit that follows it, so a text whose escape is followed by
    // a letter such as A has to be split into two adjacent literals, as in the row of the
    // byte-order mark before "A=1".
    const char* text; // UTF-8
};

// Each text is read by every model and by the program it models.
constexpr Line lines[] = {
    // plain values, blanks, empty values
    {"plain", "KEY=value\n"},
    {"empty value", "KEY=\n"},
    {"empty double quotes", "KEY=\"\"\n"},
    {"empty single quotes", "KEY=''\n"},
    {"blanks around equals", "KEY = value\n"},
    {"blanks around value", "KEY=  value  \n"},
    {"tab before value", "KEY=\tvalue\n"},
    {"indented", "   KEY=value\n"},
    {"two words", "KEY=a b\n"},
    {"two words single quoted", "KEY='a b'\n"},
    {"no-break space around value", "KEY=\xc2\xa0value\xc2\xa0\n"},
    {"no equals", "KEY\n"},
    {"equals first", "=value\n"},
    {"equals in value", "KEY=a=b\n"},
    {"no final line break", "KEY=value"},
    {"blank lines between", "A=1\n\n\nB=2\n"},
    // keys
    {"key with dot", "KEY.DOT=1\n"},
    {"key with dash", "KEY-DASH=1\n"},
    {"key with digit first", "1KEY=1\n"},
    {"key lower case", "key=1\n"},
    {"key with blank inside", "MY KEY=1\n"},
    {"key unicode", "CL\xc3\x89=1\n"},
    {"key twice", "KEY=1\nKEY=2\n"},
    // export
    {"export", "export KEY=1\n"},
    {"export with blanks", "export   KEY=1\n"},
    {"export with tab", "export\tKEY=1\n"},
    {"export alone", "export KEY\n"},
    {"export upper case", "EXPORT KEY=1\n"},
    {"export glued", "exportKEY=1\n"},
    // comments
    {"comment line", "# KEY=1\n"},
    {"indented comment", "  # KEY=1\n"},
    {"inline comment", "KEY=value # note\n"},
    {"inline comment without blank", "KEY=value#note\n"},
    {"hash first in value", "KEY=#value\n"},
    {"hash after blank first", "KEY= #value\n"},
    {"inline comment after double quotes", "KEY=\"value\" # note\n"},
    {"inline comment after single quotes", "KEY='value' # note\n"},
    {"hash in double quotes", "KEY=\"a # b\"\n"},
    {"hash in single quotes", "KEY='a # b'\n"},
    {"hash at end", "KEY=value#\n"},
    {"tab before hash", "KEY=value\t# note\n"},
    // escapes
    {"newline escape in double quotes", "KEY=\"a\\nb\"\n"},
    {"tab escape in double quotes", "KEY=\"a\\tb\"\n"},
    {"quote escape in double quotes", "KEY=\"a\\\"b\"\n"},
    {"backslash escape in double quotes", "KEY=\"a\\\\b\"\n"},
    {"dollar escape in double quotes", "KEY=\"it's \\$5\"\n"},
    {"unknown escape in double quotes", "KEY=\"a\\qb\"\n"},
    {"newline escape in single quotes", "KEY='a\\nb'\n"},
    {"quote escape in single quotes", "KEY='it\\'s'\n"},
    {"newline escape unquoted", "KEY=a\\nb\n"},
    {"dollar escape unquoted", "KEY=\\$5\n"},
    {"trailing backslash unquoted", "KEY=a\\\n"},
    {"trailing backslash in double quotes", "KEY=\"a\\\\\"\n"},
    // expansion
    {"dollar name", "KEY=$DEFINED\n"},
    {"dollar braces", "KEY=${DEFINED}\n"},
    {"dollar braces in double quotes", "KEY=\"${DEFINED}/x\"\n"},
    {"dollar name in double quotes", "KEY=\"$HOME/x\"\n"},
    {"dollar braces in single quotes", "KEY='${DEFINED}'\n"},
    {"unset name", "KEY=${UNSET}\n"},
    {"default for unset", "KEY=${UNSET:-x}\n"},
    {"default for set", "KEY=${DEFINED:-x}\n"},
    {"earlier key", "A=1\nB=${A}2\n"},
    {"earlier key unbraced", "A=1\nB=$A\n"},
    {"lone dollar", "KEY=$\n"},
    {"dollar digit", "KEY=$5\n"},
    {"unclosed braces", "KEY=${DEFINED\n"},
    // quotes
    {"double quoted", "KEY=\"a b\"\n"},
    {"single quoted with double inside", "KEY='say \"hi\"'\n"},
    {"double quoted with single inside", "KEY=\"it's\"\n"},
    {"mismatched quotes", "KEY=\"a'\n"},
    {"unterminated double quote", "KEY=\"abc\n"},
    {"unterminated single quote", "KEY='abc\n"},
    {"lone double quote", "KEY=\"\n"},
    {"text after closing quote", "KEY=\"a\"b\n"},
    {"quote inside unquoted", "KEY=a\"b\"\n"},
    {"backquoted", "KEY=`a`\n"},
    // values over several lines
    {"double quotes over lines", "KEY=\"line one\nline two\"\nNEXT=1\n"},
    {"single quotes over lines", "KEY='line one\nline two'\nNEXT=1\n"},
    {"key of a pem", "KEY=\"-----BEGIN KEY-----\nMIIB\n-----END KEY-----\"\nNEXT=1\n"},
    {"unterminated quote before more lines", "KEY=\"abc\nNEXT=1\nLAST=2\n"},
    // line ends
    {"cr lf", "A=1\r\nB=2\r\n"},
    {"cr lf with quotes", "A=\"1\"\r\nB='2'\r\n"},
    {"lone cr", "A=1\rB=2\n"},
    {"cr lf inside double quotes", "KEY=\"a\r\nb\"\r\n"},
    // unicode
    {"unicode value", "KEY=caf\xc3\xa9\n"},
    {"byte order mark", "\xef\xbb\xbfKEY=1\n"},

    // python-dotenv
    {"key alone after its value", "KEY=1\nKEY\n"},
    {"key alone then its default", "KEY\nNEXT=${KEY:-x}\n"},
    {"single quoted key", "'MY KEY'=1\n"},
    {"single quoted key over lines", "'KEY\nNEXT'=1\n"},
    {"empty single quoted key", "''=1\nNEXT=2\n"},
    {"export before equals", "export =1\nNEXT=2\n"},
    {"quote closing on a later line before text", "KEY=\"a\nNEXT=\"b\"\nLAST=1\n"},
    {"hidden quote closes at the end", "KEY='a\\'\nNEXT=1\n"},
    {"escaped backslash before closing quote", "KEY='a\\\\'\nNEXT='b'\n"},
    {"bell backspace feed and tab escapes", "KEY=\"\\a\\b\\f\\v\"\n"},
    {"colon without dash in braces", "KEY=${DEFINED:x}\n"},
    {"braces inside braces", "KEY=${${DEFINED}}\n"},
    {"default without name", "KEY=${:-d}\n"},
    {"file separator blanks", "KEY=\x1cvalue\x1c\n"},
    {"lone cr inside single quotes", "KEY='a\rb'\n"},
    {"comment after export", "export # KEY=1\nNEXT=2\n"},

    // node-dotenv and node --env-file
    {"key on the line after export", "export\nKEY=1\n"},
    {"equals on the line after the key", "KEY\n=value\nNEXT=1\n"},
    {"quoted value on the line after equals", "KEY=\n\"value\"\nNEXT=1\n"},
    {"line without equals before a key", "WORD\nKEY=1\n"},
    {"blanks before equals on a later line", "A=1\n =2\nNEXT=3\n"},
    {"empty key before more lines", "A=1\n=2\nNEXT=3\n"},
    {"indented comment holding equals", "A=1\n  # B=2\nNEXT=3\n"},
    {"comment holding equals on the last line", "A=1\n#B=2"},
    {"tab before key", "\tKEY=1\n"},
    {"tab after value", "KEY=value\t\n"},
    {"blanks after value on the last line", "KEY=value  "},
    {"closing quote then text on the last line", "KEY='a'=b"},
    {"unclosed quote holding equals on the last line", "KEY=\"a=b"},
    {"unclosed quote with trailing blanks", "KEY='abc  \nNEXT=1\n"},
    {"hash right after closing quote", "KEY=\"a\"#c\n"},
    {"escaped quote before a comment", "KEY=\"a\\\" # c\nNEXT=1\n"},
    {"escaped quote closing over lines", "KEY=\"a\\\"\nNEXT=2\"\nLAST=3\n"},
    {"cr escape in double quotes", "KEY=\"a\\rb\"\n"},
    {"newline escape in unclosed double quote", "KEY=\"a\\nb\n"},
    {"backquotes over lines", "KEY=`a\nb`\nNEXT=1\n"},
    {"value of line separators", "KEY=a\xe2\x80\xa8NEXT=1\n"},
    {"comment before a line separator", "KEY=a#c\xe2\x80\xa8NEXT=1\n"},
    {"quotes after a line separator", "KEY=x\xe2\x80\xa8'y'\n"},
    {"vertical tab around value", "KEY=\x0bvalue\x0b\n"},
    {"key the environment has", "DEFINED=file\nHOME=/elsewhere\n"},
    {"key of an object's prototype", "__proto__=1\nKEY=2\n"},

    // direnv
    {"colon separator", "KEY: value\n"},
    {"colon without blank", "KEY:value\n"},
    {"single quote inside single quotes", "KEY='it's'\n"},
    {"double quote inside double quotes", "KEY=\"a\"b\"\n"},
    {"lone single quote", "KEY='\n"},
    {"escaped escape before n", "KEY=\"a\\\\nb\"\n"},
    {"backslash before dollar and letter", "KEY=\"\\x\\$DEFINED\"\n"},
    {"special parameters", "KEY=$1x$-y\n"},
    {"empty and unclosed braces", "KEY=${}x${DEFINED\n"},
    {"default for empty earlier key", "EMPTY=\nKEY=${EMPTY:-d}\n"},
    {"key that is no shell name expanded", "9A=1\nKEY=${9A}\n"},
    {"read-only name of bash", "UID=5\nKEY=$UID\n"},
    {"form feed around value", "KEY=\fvalue\f\n"},
    {"lines of lone cr", "A=1\r\r\rB=2\n"},
    {"export as key", "export = 3\n"},

    // sh
    {"several assignments on a line", "A=1 B=$A\n"},
    {"assignment before a special builtin", "KEY=a :\n"},
    {"command word expanding to nothing", "KEY=a ${UNSET}\n"},
    {"empty quotes as a command", "KEY=a ''\n"},
    {"assignment before a command keeps the earlier value", "KEY=1\nKEY=2 b\n"},
    {"semicolons", "A=1;B=2 ; C=3\n"},
    {"doubled semicolon", "A=1;;\n"},
    {"negated assignment", "! KEY=1\n"},
    {"reserved word", "}\nKEY=1\n"},
    {"assign default", "KEY=${NEW:=x}\n"},
    {"alternative value", "KEY=${DEFINED:+set}${UNSET:+set}\n"},
    {"default without colon", "EMPTY=\nKEY=${EMPTY-x}${EMPTY:-y}${UNSET-z}\n"},
    {"error when unset", "A=1\nKEY=${UNSET?missing}\n"},
    {"length", "KEY=${#DEFINED}\n"},
    {"trims", "KEY=${DEFINED#de}${DEFINED%ned}\n"},
    {"bad substitution", "KEY=${DEFINED.x}\n"},
    {"empty braces", "KEY=${}\n"},
    {"special parameters of a sourcing shell", "KEY=$#$-$0$1\n"},
    {"status after a command not found", "b\nKEY=$?\n"},
    {"braces over lines", "KEY=${UNSET:-a\nb}\n"},
    {"blanks inside braces", "KEY=${UNSET:-a  b} c=1\n"},
    {"double quotes inside braces", "KEY=\"${UNSET:-\"a}b\"}\"\n"},
    {"single quotes inside braces", "KEY=${UNSET:-'a}b'}\"${UNSET:-'c'}\"\n"},
    {"escaped brace inside braces", "KEY=${UNSET:-a\\}b}\n"},
    {"line continuation", "KEY=a\\\nb\n"},
    {"line continuation inside a name", "KE\\\nY=1\n"},
    {"backslash at the end of the text", "KEY=a\\"},
    {"tilde", "KEY=~/x:~\nQUOTED=\"~\"\n"},
    {"quoted name", "\"KEY\"=1\n"},
    {"export of a name set earlier", "A=1\nexport A B\n"},
    {"export expands before it assigns", "A=1\nexport A=2 B=$A\n"},
    {"export of a word with equals", "X='B=1 C=2'\nexport $X\n"},
    {"export of a bad name", "A=1\nexport A.B=1\n"},
    {"quoted export", "\"export\" KEY=$DEFINED\n"},
    {"readonly", "readonly KEY=1\nKEY=2\n"},
    {"backquotes over nothing", "KEY=\"`b c`\"x\n"},
    // commands: what runs in the background, or prints into a value, and the lines after it
    {"background", "A=1\nB=x&\nU2=a&b\nC=~/bin\n"},
    {"background and a command", "A=1 & B=2\nC=$!\n"},
    {"background alone", "&\nA=1\n"},
    {"command substitution", "Y=$(echo hi)\nZ=~/bin\n"},
    {"command substitution over nothing", "Y=$(b c)x\nZ=1\n"},
    {"command substitution with a parenthesis in quotes", "Y=\"$(echo ')')\"\nZ=1\n"},
    {"command substitution nested", "Y=$(echo $(echo a))b\nZ=1\n"},
    {"command substitution left open", "A=1\nY=$(echo hi\nZ=1\n"},
    {"value made with a printed one", "Y=`echo hi`\nW=$Y.x\nV=$?\nY=plain\nU=$Y\n"},
    {"export of a printed value", "export Y=$(echo hi) Z=1\n"},
    {"byte-order mark", "\xef\xbb\xbf"
                        "A=1\nB=2\n"},
    {"colon without blank", "A:1\nB=2\n"},
};

// Builds the list in the order of the array, so texts()[i] is the text of lines[i]. The batch sent
// to the programs and the lookup by row both depend on that order.
QStringList texts()
{
    QStringList all;
    for (const Line& line : lines) {
        // The length is found from the terminating null, so a sample cannot hold a null character;
        // one would cut the text short there.
        all.append(QString::fromUtf8(line.text));
    }
    return all;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and runs each test once for every
// row that its _data slot adds. The program answers are gathered in initTestCase, because a
// program run for each row and reader would repeat the same work over and over.
class ReaderModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this by its name before the first test, and runs none of the tests if it
    // fails.
    void initTestCase();
    void eachModelReadsAsItsProgram_data();
    void eachModelReadsAsItsProgram();
    void quotedValuesReadBack_data();
    void quotedValuesReadBack();
    void recordAnswersForItsBatch();
    void damagedRecordIsReplaced_data();
    void damagedRecordIsReplaced();

private:
    // Each list runs parallel to the samples: entry i is what the program read from lines[i]. A
    // reader whose program is unavailable has no entry at all, so loops over this hash pass it by.
    QHash<Reader, QList<RealReaders::ProgramReading>> m_programs;
};

// Sends the whole list of samples to each program in one call and keeps the answers for the rows
// to look up.
void ReaderModelsTest::initTestCase()
{
    for (const Reader reader : DotEnv::ReaderModels::all) {
        // Declared inside the loop so that each reader starts without the message of the one
        // before.
        QString problem;
        const QList<RealReaders::ProgramReading> readings =
            RealReaders::read(reader, texts(), problem);
        // This has to come before the check below: a missing program also reports a problem, and
        // would otherwise fail the whole run on a machine that lacks it.
        if (RealReaders::isUnavailable(problem)) {
            qWarning("%s is not checked: %s", qPrintable(DotEnv::ReaderModels::name(reader)),
                     qPrintable(problem));
            // Nothing is inserted for this reader, which is how the comparison later knows to
            // leave it out.
            continue;
        }
        // Any other problem ends initTestCase here, since half-gathered answers would make the
        // rows look better checked than they are.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_programs.insert(reader, readings);
    }
}

// Adds one row for each sample, carrying only its index; the text and the answers are both found
// from that.
void ReaderModelsTest::eachModelReadsAsItsProgram_data()
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < qsizetype(std::size(lines)); ++i) {
        // The name goes in as an argument and not as the format, so a percent sign in a name would
        // be printed as it stands.
        QTest::addRow("%s", lines[i].name) << int(i);
    }
}

// Compares one text across all the programs that answered. Differences are collected before
// anything fails, so one run shows each reader that is wrong about this text. With no program
// available the hash is empty and the row passes.
void ReaderModelsTest::eachModelReadsAsItsProgram()
{
    QFETCH(int, index);
    const QString text = texts()[index];
    QStringList differences;
    for (auto program = m_programs.cbegin(); program != m_programs.cend(); ++program) {
        const Reader reader = program.key();
        // The same index picks the text and the answer, which holds only while texts() returns the
        // same list as it did in initTestCase.
        const QString mismatch = RealReaders::mismatch(reader, text, program.value()[index]);
        if (!mismatch.isEmpty()) {
            differences.append(DotEnv::ReaderModels::name(reader) + QStringLiteral(": ") +
                               mismatch);
        }
    }
    // One line for each reader that differs, led by the reader's name.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
}

// Values to be written and read back. The second column is an expectation in both directions: a
// value marked false has to be reported as misread by some program, so a change in quoting that
// makes it agree also shows up here.
void ReaderModelsTest::quotedValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("agreeing"); // some written form is read as the value everywhere
    // A null string stands for the empty value; Qt compares null and empty strings as equal.
    QTest::addRow("empty") << QString() << true;
    QTest::addRow("plain") << QStringLiteral("abc") << true;
    QTest::addRow("url") << QStringLiteral("https://example.com/a?b=c&d=e") << true;
    QTest::addRow("blanks inside") << QStringLiteral("two words") << true;
    QTest::addRow("blanks around") << QStringLiteral(" padded ") << true;
    QTest::addRow("single quote") << QStringLiteral("it's") << true;
    QTest::addRow("double quotes") << QStringLiteral("say \"hi\"") << true;
    // A shell expands the dollar inside double quotes, and the apostrophe ends single quotes, so
    // neither plain form of quoting holds this value.
    QTest::addRow("dollar") << QStringLiteral("it's $5") << false;
    QTest::addRow("dollar braces") << QStringLiteral("${HOME}/x") << false;
    QTest::addRow("hash") << QStringLiteral("a#b") << true;
    QTest::addRow("inline comment") << QStringLiteral("a # b") << true;
    QTest::addRow("tilde") << QStringLiteral("~/bin") << true;
    // The doubling is C++ escaping: this value has three characters, with one backslash, while the
    // next row has four, with two.
    QTest::addRow("backslash") << QStringLiteral("a\\b") << true;
    QTest::addRow("two backslashes") << QStringLiteral("a\\\\b") << false;
    QTest::addRow("backslash n") << QStringLiteral("a\\nb") << true;
    QTest::addRow("trailing backslash") << QStringLiteral("a\\") << false;
    QTest::addRow("shell characters") << QStringLiteral("a;b&c|d<e>f(g)h*i?j[k]l!m") << true;
    QTest::addRow("backquote") << QStringLiteral("`id`") << true;
    QTest::addRow("non-ASCII") << QStringLiteral("Gr\u00FC\u00DFe") << true;
    QTest::addRow("both kinds of quote") << QStringLiteral("it's \"x\"") << false;
    // A real line break inside the value, unlike the row "backslash n", which holds a backslash
    // followed by a letter.
    QTest::addRow("line break") << QStringLiteral("a\nb") << false;
    QTest::addRow("tab") << QStringLiteral("a\tb") << true;
}

// A value that some form is read alike everywhere is written in that form, and the real
// programs read it back; a value without one is named as such.
void ReaderModelsTest::quotedValuesReadBack()
{
    // The order of checks narrows down a failure: first what the models predict, then this
    // project's own parser, and last the real programs.
    QFETCH(QString, value);
    QFETCH(bool, agreeing);
    const QString key = QStringLiteral("KEY");
    const QStringList misreading = DotEnv::Disagreements::programsMisreading(key, value);
    // An empty list means that no program is expected to misread the value. Either kind of wrong
    // expectation fails: a true row with misreaders, or a false row without them.
    QCOMPARE(misreading.isEmpty(), agreeing);
    // Without a form that all readers agree on, there is no line whose reading back could be
    // demanded.
    if (!agreeing) {
        return;
    }
    // The key is written bare and only the value goes through quote, so the form under test is the
    // one that function picks.
    const QString line = key + u'=' + DotEnv::quote(value) + u'\n';
    QCOMPARE(DotEnv::parse(line).value(key), value);
    for (const Reader reader : DotEnv::ReaderModels::all) {
        QString problem;
        // The batch holds a single text, so index 0 below is its reading.
        const QList<RealReaders::ProgramReading> program =
            RealReaders::read(reader, {line}, problem);
        if (RealReaders::isUnavailable(problem)) {
            // Goes on to the next reader instead of skipping the row, so the programs that are
            // present still have to read the value back.
            continue;
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Checked before the values so that a program that refused the line is named as such and
        // not shown as a difference between hashes.
        QVERIFY2(!program[0].failed, qPrintable(DotEnv::ReaderModels::name(reader)));
        // Comparing the whole hash also catches extra keys. For the empty value it catches a
        // missing key too, since looking up an absent key would give an empty string as well.
        QCOMPARE(program[0].values, (QHash<QString, QString>{{key, value}}));
    }
}

namespace {

// What any whole and correct reading of the text "A=1" holds; both record tests below compare with
// it.
const QHash<QString, QString> readsOne = {{QStringLiteral("A"), QStringLiteral("1")}};

// Returns the bytes of a file, or an empty array when it cannot be opened. The two look the same
// to a caller, so the tests check the content they got before they rely on it.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A whole record stands in for the program, for its own batch only; sh is the program that
// every machine running these tests has.
void ReaderModelsTest::recordAnswersForItsBatch()
{
    // A fresh directory for each run, removed with its content at the end. The first read
    // therefore finds no record and has to run the program.
    const QTemporaryDir answers;
    const QStringList texts = {QStringLiteral("A=1\n")};
    QString problem;
    // This run has two results: the reading, and the record it leaves in the directory, which is
    // looked for below.
    const QList<RealReaders::ProgramReading> ran =
        RealReaders::read(Reader::sh, texts, problem, answers.path());
    // The first read shows whether sh can be run at all; without it there is no record to test
    // with.
    if (RealReaders::isUnavailable(problem)) {
        QSKIP(qPrintable(problem));
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(ran[0].values, readsOne);
    // The key is made from the reader and the whole list of texts, and the path from the key, so
    // the test can find the file without listing the directory.
    const QByteArray key = RealReaders::recordKey(Reader::sh, texts);
    QVERIFY(QFile::exists(RealReaders::recordPath(answers.path(), key)));

    // An answer the program would never give shows where a reading came from.
    QVERIFY(RealReaders::writeRecord(answers.path(), key, 1,
                                     R"({"failed": false, "values": {"A": "recorded"}})"
                                     "\n"));
    // The same reader, texts and directory as before, so the record just written is the one that
    // must answer.
    const QList<RealReaders::ProgramReading> recorded =
        RealReaders::read(Reader::sh, texts, problem, answers.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(recorded[0].values.value(QStringLiteral("A")), QStringLiteral("recorded"));

    // A different text makes a different batch. The answer "2" can only come from a run, as the
    // only record so far says "recorded".
    const QList<RealReaders::ProgramReading> otherText =
        RealReaders::read(Reader::sh, {QStringLiteral("A=2\n")}, problem, answers.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(otherText[0].values.value(QStringLiteral("A")), QStringLiteral("2"));
    // The same text given twice is again another batch: the record for the single text must not be
    // used for either half. Both places get an answer of their own, so duplicates are not merged
    // and the readings stay parallel to the texts.
    const QList<RealReaders::ProgramReading> twice = RealReaders::read(
        Reader::sh, {QStringLiteral("A=1\n"), QStringLiteral("A=1\n")}, problem, answers.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(twice.size(), 2);
    // The value is 1 and not "recorded", which shows that the altered record was left aside.
    QCOMPARE(twice[0].values, readsOne);
    QCOMPARE(twice[1].values, readsOne);
}

// Each row names a kind of damage that the test compares as a string. A name that no branch there
// knows leaves the file empty.
void ReaderModelsTest::damagedRecordIsReplaced_data()
{
    QTest::addColumn<QString>("damage");
    // Has no branch of its own in the test: the replacement content simply stays empty.
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("cut short") << QStringLiteral("cut short");
    QTest::newRow("header only") << QStringLiteral("header only");
    QTest::newRow("answer changed") << QStringLiteral("answer changed");
    QTest::newRow("another batch's record") << QStringLiteral("another batch's record");
}

// A record that is not whole, or not this batch's, is never trusted: the program runs again and
// its answers replace the record.
void ReaderModelsTest::damagedRecordIsReplaced()
{
    // The test makes a real record, overwrites it with the damaged form, reads the same batch
    // again and expects both the right answer and the original bytes.
    QFETCH(QString, damage);
    const QTemporaryDir answers;
    const QStringList texts = {QStringLiteral("A=1\n")};
    QString problem;
    // The reading is dropped on purpose; the call is made for the record it leaves behind.
    RealReaders::read(Reader::sh, texts, problem, answers.path());
    if (RealReaders::isUnavailable(problem)) {
        QSKIP(qPrintable(problem));
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString path =
        RealReaders::recordPath(answers.path(), RealReaders::recordKey(Reader::sh, texts));
    // Kept unchanged to the end, as the source for the damaged forms and as the bytes that the
    // repaired file must match.
    const QByteArray whole = contentOf(path);
    // The last line closes two nested objects, and the cuts below count on that ending. An
    // unreadable file comes back empty and fails here as well.
    QVERIFY(whole.endsWith("}}\n"));

    QByteArray damaged;
    if (damage == QStringLiteral("cut short")) {
        // The ending "}}" with its line break is three bytes, so cutting four also takes the last
        // byte before the braces and leaves the answer unfinished.
        damaged = whole.chopped(4);
    } else if (damage == QStringLiteral("header only")) {
        // Keeps what comes before the first line that starts with a brace. The added 1 keeps the
        // line break: with a header of 10 bytes, indexOf gives 10 and 11 bytes are kept.
        damaged = whole.left(whole.indexOf("\n{") + 1);
    } else if (damage == QStringLiteral("answer changed")) {
        // Works on a copy, because replace changes the array it is called on. The new answer is as
        // long as the old one and still well formed, so neither the size nor the syntax gives it
        // away.
        damaged = QByteArray(whole).replace(R"("A": "1")", R"("A": "2")");
        // Fails if the record spells the answer differently, as the replacement would then have
        // changed nothing and the row would test a whole record.
        QVERIFY(damaged != whole);
    } else if (damage == QStringLiteral("another batch's record")) {
        // This record is whole in itself and wrong only by its place: it is made for "A=2" and
        // then put where the record for "A=1" belongs.
        const QStringList other = {QStringLiteral("A=2\n")};
        RealReaders::read(Reader::sh, other, problem, answers.path());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        damaged = contentOf(
            RealReaders::recordPath(answers.path(), RealReaders::recordKey(Reader::sh, other)));
        // Makes sure the other batch's answer was really fetched, and not an empty array from a
        // file that could not be read.
        QVERIFY(damaged.contains(R"("A": "2")"));
    }
    QFile file(path);
    // Truncating matters for the shorter forms, which would otherwise leave the end of the old
    // record behind them.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(damaged), damaged.size());
    // Closing writes out what is still buffered, so that the read below sees the whole damaged
    // file.
    file.close();

    // The same batch again, so it looks at the damaged file first. Using the changed answer or the
    // other batch's would give "2" and fail the comparison below.
    const QList<RealReaders::ProgramReading> reading =
        RealReaders::read(Reader::sh, texts, problem, answers.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(reading.size(), 1);
    QVERIFY(!reading[0].failed);
    QCOMPARE(reading[0].values, readsOne);
    // Byte for byte the same as before, so a record may hold nothing that differs between two runs
    // of one batch, such as a time.
    QCOMPARE(contentOf(path), whole);
}

// Makes a main function with a core application only, so the tests need no display. The include
// after it brings in the meta-object code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(ReaderModelsTest)
#include "tst_readermodels.moc"
