/*
 * Checks how .env text is written and repaired: the form DotEnv::quote gives a value, how
 * DotEnv::set replaces or appends a definition, and how missing quotes are proposed and applied. A
 * QuoteFix carries a line index, a key and the line before and after; quoteFix makes one from a
 * line, quoteFixes a list from a text, and apply puts such a list into a text where the lines
 * still match. Besides fixed tables, results are fed back through DotEnv::parse, through a second
 * search for fixes, and through python-dotenv run as a child process.
 */
#include "DotEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The characters that DotEnv::parse takes as line ends. The view points at a literal, which lives
// as long as the program.
const QStringView newlineScalars = u"\n\u000B\u000C\r\u0085\u2028\u2029";

bool hasLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return newlineScalars.contains(c); });
}

// "line|key|before|after", so that a failure shows the field that differs.
QStringList listed(const QList<QuoteFix>& fixes)
{
    QStringList lines;
    for (const QuoteFix& fix : fixes) {
        // Comparing fixes as strings shows all four fields in a failure without any comparison or
        // printing code for QuoteFix.
        lines.append(QString::number(fix.line) + u'|' + fix.key + u'|' + fix.before + u'|' +
                     fix.after);
    }
    return lines;
}

// Three strings in a row: the compiler does not notice if key, before and after are swapped.
QuoteFix fixOf(int line, const QString& key, const QString& before, const QString& after)
{
    return QuoteFix{line, key, before, after};
}

// Lines after the written one: a plain line alone, or followed by a line with each kind of quote,
// since a value that a reader ends too late runs on to the next quote of its kind.
const QString plainLineAfter = u"NEXT=1\n"_s;
// The single-quoted line comes before the double-quoted one, so a value that runs on in either
// style has a quote to stop at.
const QString quotedLinesAfter = u"NEXT=1\nSINGLE='s t'\nDOUBLE=\"d e\"\n"_s;

// The KEY line is added and the whole sorted, so callers may pass the other lines in any order and
// still match the sorted lists from readWithPythonDotenv.
QStringList readAs(const QString& value, const QStringList& others)
{
    QStringList variables = others;
    variables.append(u"KEY="_s + value);
    variables.sort();
    return variables;
}

// Control characters and everything beyond ASCII as \uXXXX, so that a failing line can be
// copied into a table.
QString escaped(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        result += u >= 0x20 && u < 0x7F ? QString(c) : u"\\u%1"_s.arg(u, 4, 16, QLatin1Char('0'));
    }
    return result;
}

// The assignment one line makes, as "key=value", or nothing.
QString assignmentOf(const QString& line)
{
    // Meant for text with at most one assignment: with several, cbegin() would pick one in no
    // defined order. "KEY=" gives "KEY=", which stays distinct from the null string for no
    // assignment.
    const QHash<QString, QString> variables = DotEnv::parse(line);
    return variables.isEmpty() ? QString()
                               : variables.cbegin().key() + u'=' + variables.cbegin().value();
}

// Lines "indentation, export, key, =, value, comment, line end" from pieces that touch every
// rule of the fixes: blanks of each kind, quotes, backslashes, "$", "#", marks and joiners that
// fuse with a neighbour, prepended marks, emoji, Hangul. A value holds no " #" of its own, so
// that the comment is the one the line was built with.
struct GeneratedLine
{
    // Includes the tail, so the two fields overlap; fixKeepsAssignment cuts the tail off again by
    // its length.
    QString line;
    QString tail; // the comment and the line end
};

QList<GeneratedLine> generatedLines(int count)
{
    const QStringList indentations = {u""_s, u"  "_s, u"\t"_s, u"\u00A0"_s};
    const QStringList exports = {u""_s, u"export "_s};
    // The empty key gives lines that begin with the equals sign, for which a fix may be offered
    // although the reader finds no assignment.
    const QStringList keys = {u"KEY"_s, u"A_1"_s, u"k\u00E9y"_s, u""_s};
    const QStringList equalsSigns = {u"="_s, u" = "_s, u"\t="_s};
    const QStringList pieces = {
        u"a"_s,      u"word"_s,   u" "_s,          u"  "_s,         u"\t"_s,      u"\u00A0"_s,
        u"\u3000"_s, u"\\"_s,     u"\\\\"_s,       u"'"_s,          u"\""_s,      u"$"_s,
        u"${X}"_s,   u"#"_s,      u"="_s,          u"\u00E9"_s,     u"e\u0301"_s, u"\u0301"_s,
        u"\u200D"_s, u"\u0600"_s, u"\U000110BD"_s, u"\U0001F680"_s, u"\uAC00"_s,  u"\u0E33"_s,
    };
    const QStringList comments = {u""_s, u" # note"_s};
    const QStringList lineEnds = {u""_s, u"\r"_s};

    QRandomGenerator random(20240611);
    // Captures the generator by reference, so that each pick advances the one sequence; a copy
    // would repeat its draws.
    const auto pick = [&random](const QStringList& from) {
        return from[random.bounded(int(from.size()))];
    };
    QList<GeneratedLine> lines;
    // Rejected values are not counted, so the list ends with exactly the requested number of
    // lines.
    while (lines.size() < count) {
        QString value;
        // One to five pieces, as the upper bound is exclusive.
        for (int n = random.bounded(1, 6); n > 0; --n) {
            value += pick(pieces);
        }
        // Two pieces can form the sequence together, a blank and then "#". The check sees code
        // units, so it also drops " #" followed by U+0301, where no comment would start.
        if (value.contains(u" #"_s)) {
            continue;
        }
        const QString tail = pick(comments) + pick(lineEnds);
        lines.append(
            {pick(indentations) + pick(exports) + pick(keys) + pick(equalsSigns) + value + tail,
             tail});
    }
    return lines;
}

// Keeps a missing reader, which skips the test, apart from a reader that ran and went wrong, which
// fails it.
enum class ForeignRead
{
    read,
    readerMissing,
    failed
};

// Every text read by python-dotenv, one process for all of them: "KEY=value" lines per text,
// sorted; a key without a value shows without "=".
ForeignRead readWithPythonDotenv(const QStringList& texts, QList<QStringList>& variables)
{
    // The script takes a JSON array of texts on standard input and answers with an array of
    // objects in the same order. Bytes are decoded explicitly, so the locale plays no part, and
    // json.dump writes ASCII only. StringIO leaves CR untranslated, and interpolate=False keeps
    // "$" as text. Exit code 77 is the script's own sign that the module is missing.
    const QString script = uR"(
import io, json, sys
try:
    from dotenv import dotenv_values
except ImportError:
    sys.exit(77)
texts = json.loads(sys.stdin.buffer.read().decode("utf-8"))
json.dump([dotenv_values(stream=io.StringIO(t), interpolate=False) for t in texts], sys.stdout)
)"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script});
    // An interpreter that cannot be started counts as a missing reader, not as a failure.
    if (!python.waitForStarted()) {
        return ForeignRead::readerMissing;
    }
    python.write(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
    // The script reads to the end of its input. Without this the child would keep waiting and
    // waitForFinished would run into its time limit.
    python.closeWriteChannel();
    // The exit status is checked first, because the exit code means nothing after a crash.
    if (!python.waitForFinished() || python.exitStatus() != QProcess::NormalExit) {
        return ForeignRead::failed;
    }
    // Must precede the check for a non-zero exit code, which would turn a missing module into a
    // failure.
    if (python.exitCode() == 77) {
        return ForeignRead::readerMissing;
    }
    // Output that is not valid JSON gives an empty array, which the size comparison below catches.
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    if (python.exitCode() != 0 || read.size() != texts.size()) {
        return ForeignRead::failed;
    }
    for (const QJsonValue& text : read) {
        const QJsonObject object = text.toObject();
        QStringList lines;
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A key without an equals sign arrives as null. Its toString() would be empty and make
            // it look like "KEY=".
            lines.append(it.value().isNull() ? it.key() : it.key() + u'=' + it.value().toString());
        }
        lines.sort();
        // Appended, not assigned: the caller must pass an empty list for entry i to belong to text
        // i.
        variables.append(lines);
    }
    return ForeignRead::read;
}

} // namespace

// quoteReadByPythonDotenv_data does more than fill a table: it runs the other reader, so that the
// test slot only compares finished results.
class DotEnvWritingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quote_data();
    void quote();
    void quoteReadByPythonDotenv_data();
    void quoteReadByPythonDotenv();
    void set_data();
    void set();
    void setReadsBack_data();
    void setReadsBack();
    void quoteFix_data();
    void quoteFix();
    void noQuoteFix_data();
    void noQuoteFix();
    void quoteFixes_data();
    void quoteFixes();
    void apply_data();
    void apply();
    void appliedFixesLeaveNoFixes_data();
    void appliedFixesLeaveNoFixes();
    void fixKeepsAssignment();
};

// The rows fix an order of choices. A value already enclosed in matching quotes stays as given,
// unless it holds a line break. Otherwise safe characters stay bare, and single quotes are the
// normal form. Double quotes with escapes are used when the value holds a single quote or a line
// break, ends in a backslash, or has two backslashes in a row.
void DotEnvWritingTest::quote_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("safe URL") << u"https://user@example.com:8080/a_b/c.d?x=1,y=%20+-"_s
                              << u"https://user@example.com:8080/a_b/c.d?x=1,y=%20+-"_s;
    // Safe characters that a shell reads otherwise: "&" ends a command, "~" is the home folder.
    QTest::addRow("safe URL with ampersand")
        << u"https://example.com/?x=1&y=2"_s << u"'https://example.com/?x=1&y=2'"_s;
    QTest::addRow("safe path with tilde") << u"~/bin:~/lib"_s << u"'~/bin:~/lib'"_s;
    QTest::addRow("blank") << u"two words"_s << u"'two words'"_s;
    QTest::addRow("tab") << u"a\tb"_s << u"'a\tb'"_s;
    QTest::addRow("hash") << u"a#b"_s << u"'a#b'"_s;
    // Inside single quotes nothing is escaped, so the dollar, the double quotes and the single
    // backslash stay as they are.
    QTest::addRow("dollar and double quote, no single quote")
        << u"a $b \"c\" \\d"_s << u"'a $b \"c\" \\d'"_s;
    QTest::addRow("non-ASCII letter") << u"caf\u00E9"_s << u"'caf\u00E9'"_s;
    QTest::addRow("emoji") << u"\U0001F44D"_s << u"'\U0001F44D'"_s;
    QTest::addRow("single quote and blank") << u"it's here"_s << u"\"it's here\""_s;

    // Backslashes that other readers take for escapes inside single quotes
    QTest::addRow("single backslashes") << u"C:\\Program Files\\x"_s << u"'C:\\Program Files\\x'"_s;
    // The value is one backslash and the written form four characters: quote, two backslashes,
    // quote.
    QTest::addRow("lone backslash") << u"\\"_s << u"\"\\\\\""_s;
    QTest::addRow("trailing backslash") << u"a b\\"_s << u"\"a b\\\\\""_s;
    // Once double quotes are chosen, each backslash is doubled, including the single one before
    // "share".
    QTest::addRow("two backslashes in a row")
        << u"\\\\server\\share"_s << u"\"\\\\\\\\server\\\\share\""_s;
    QTest::addRow("backslashes with dollar and double quote")
        << u"$a \"b\" c\\"_s << u"\"\\$a \\\"b\\\" c\\\\\""_s;
    // Within double quotes the single quote needs no escape, while "$", the double quote and the
    // backslash each get one.
    QTest::addRow("single quote with escapes")
        << u"it's $HOME \"q\" \\n"_s << u"\"it's \\$HOME \\\"q\\\" \\\\n\""_s;
    QTest::addRow("lone single quote") << u"'"_s << u"\"'\""_s;
    QTest::addRow("lone double quote") << u"\""_s << u"'\"'"_s;
    // The inner quotes are not escaped. DotEnv::parse returns such a value without its outer pair,
    // so it does not read back as given.
    QTest::addRow("already double-quoted with inner quotes")
        << u"\"a \"b\" c\""_s << u"\"a \"b\" c\""_s;
    QTest::addRow("already single-quoted") << u"'a b'"_s << u"'a b'"_s;
    QTest::addRow("quote with combining mark is not enclosing")
        << u"\"abc\"\u0301"_s << u"'\"abc\"\u0301'"_s;

    // Line breaks never stay raw
    QTest::addRow("LF") << u"line1\nline2"_s << u"\"line1\\nline2\""_s;
    QTest::addRow("trailing LF") << u"abc\n"_s << u"\"abc\\n\""_s;
    // The pair counts as one line break and becomes one \n, whereas a lone CR keeps its own
    // escape, \r.
    QTest::addRow("CR LF") << u"a\r\nb"_s << u"\"a\\nb\""_s;
    QTest::addRow("lone CR") << u"a\rb"_s << u"\"a\\rb\""_s;
    // The first CR is alone and the second belongs to the pair, hence \r and then \n.
    QTest::addRow("CR CR LF") << u"a\r\r\nb"_s << u"\"a\\r\\nb\""_s;
    QTest::addRow("vertical tab") << u"a\u000Bb"_s << u"\"a\\vb\""_s;
    QTest::addRow("form feed") << u"a\u000Cb"_s << u"\"a\\fb\""_s;
    QTest::addRow("next line") << u"a\u0085b"_s << u"\"a\\u0085b\""_s;
    QTest::addRow("line separator") << u"a\u2028b"_s << u"\"a\\u2028b\""_s;
    QTest::addRow("paragraph separator") << u"a\u2029b"_s << u"\"a\\u2029b\""_s;
    // The line break forces a rewrite, so the outer quotes become ordinary characters of the value
    // and are escaped too.
    QTest::addRow("already quoted with LF") << u"\"a\nb\""_s << u"\"\\\"a\\nb\\\"\""_s;
    QTest::addRow("already quoted with line separator") << u"'a\u2028b'"_s << u"\"'a\\u2028b'\""_s;
}

void DotEnvWritingTest::quote()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString written = DotEnv::quote(value);
    QCOMPARE(written, expected);
    // Reached only when the written form matches the row, so it also guards the table: an
    // expectation with a raw line break fails here.
    QVERIFY(!hasLineBreak(written));
}

// Written values as python-dotenv, the most used other reader of these files, reads them back:
// followed by a plain line, and by lines with each kind of quote. Bare and single-quoted forms
// read back unchanged; double-quoted forms are read with their escapes decoded, and the rows read
// otherwise say how. Values enclosed in a matching pair of quotes are written as given and are
// left out.
void DotEnvWritingTest::quoteReadByPythonDotenv_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("readBeforePlainLine");
    QTest::addColumn<QStringList>("readBeforeQuotedLines");

    struct Row
    {
        const char* name;
        QString value;
        // Null and empty differ here: an empty but non-null string would claim that the other
        // reader sees an empty value.
        QString readElsewhere; // null: read back as the value itself
    };
    const QList<Row> rows = {
        {"empty", u""_s, {}},
        {"safe", u"https://x.example/a?b=c&d=%20,~+-"_s, {}},
        {"blank", u"two words"_s, {}},
        {"outer blanks", u"  padded  "_s, {}},
        {"only blanks", u"   "_s, {}},
        {"tabs", u"\ta\tb\t"_s, {}},
        {"hash", u"#"_s, {}},
        {"hash after blank", u"a #b"_s, {}},
        {"leading hash", u"# not a comment"_s, {}},
        {"equals signs", u"a=b=="_s, {}},
        {"dollar", u"$HOME and ${HOME}"_s, {}},
        {"double quotes", u"say \"hi\""_s, {}},
        {"lone double quote", u"\""_s, {}},
        {"lone single quote", u"'"_s, {}},
        {"single quote", u"it's"_s, {}},
        {"opening double, closing single", u"\"a'"_s, {}},
        {"opening single, closing double", u"'a\""_s, {}},
        {"single and double quotes", u"it's \"x\""_s, {}},
        {"leading backslash", u"\\a b"_s, {}},
        {"inner backslashes", u"C:\\Program Files\\x"_s, {}},
        {"lone backslash", u"\\"_s, {}},
        {"trailing backslash", u"a\\"_s, {}},
        {"blank and trailing backslash", u"a b\\"_s, {}},
        {"two trailing backslashes", u"a\\\\"_s, {}},
        {"two backslashes in a row", u"\\\\server\\share"_s, {}},
        {"backslash before double quote", u"\\\"x"_s, {}},
        {"backslash before dollar", u"\\$x"_s, {}},
        {"backslash and single quote", u"it\\'s"_s, {}},
        {"backslash n as text", u"a\\nb"_s, {}},
        {"backslash t as text", u"\\t"_s, {}},
        {"non-ASCII letters", u"Zo\u00EB \u00DCnic\u00F8de"_s, {}},
        {"decomposed letter", u"e\u0301 x"_s, {}},
        {"no-break space", u"a\u00A0b"_s, {}},
        {"CJK", u"\u6771\u4EAC\u90FD \u6E0B\u8C37"_s, {}},
        {"emoji sequence", u"\U0001F680 \U0001F468\u200D\U0001F469\u200D\U0001F467"_s, {}},
        {"prepended mark at the end", u"a\u0600"_s, {}},
        {"LF", u"line1\nline2"_s, {}},
        {"lone CR", u"a\rb"_s, {}},
        {"vertical tab and form feed", u"a\u000Bb\u000Cc"_s, {}},
        // Written as the rules say, read otherwise
        {"dollar with single quote", u"it's $HOME"_s, u"it's \\$HOME"_s},
        {"CR LF", u"a\r\nb"_s, u"a\nb"_s},
        {"next line", u"a\u0085b"_s, u"a\\u0085b"_s},
        {"line separator", u"a\u2028b"_s, u"a\\u2028b"_s},
        {"paragraph separator", u"a\u2029b"_s, u"a\\u2029b"_s},
    };
    QStringList texts;
    for (const Row& row : rows) {
        const QString line = u"KEY="_s + DotEnv::quote(row.value) + u'\n';
        // Two texts per row, the plain one first. The loop that adds the rows depends on this: row
        // i finds its readings at 2 * i and 2 * i + 1.
        texts << line + plainLineAfter << line + quotedLinesAfter;
    }
    QList<QStringList> read;
    const ForeignRead outcome = readWithPythonDotenv(texts, read);
    if (outcome == ForeignRead::readerMissing) {
        // Skipping inside the _data slot skips the test itself as well.
        QSKIP("python3-dotenv is not installed");
    }
    QVERIFY2(outcome == ForeignRead::read, "python-dotenv did not read the texts");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // The name is passed as an argument, so a percent sign in it would not be taken for a
        // format.
        QTest::addRow("%s", row.name)
            << row.value << DotEnv::quote(row.value)
            << (row.readElsewhere.isNull() ? row.value : row.readElsewhere) << read[2 * i]
            << read[2 * i + 1];
    }
}

void DotEnvWritingTest::quoteReadByPythonDotenv()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QFETCH(QString, expected);
    QFETCH(QStringList, readBeforePlainLine);
    QFETCH(QStringList, readBeforeQuotedLines);

    const bool doubleQuoted = written.startsWith(u'"');
    // Guards the table: a row may announce a different reading only for a double-quoted form.
    if (!doubleQuoted) {
        QCOMPARE(expected, value);
    }
    QCOMPARE(readBeforePlainLine, readAs(expected, {u"NEXT=1"_s}));
    // The expected failure concerns just the next comparison; with the plain line alone the value
    // has already been read correctly. An example is a b\, written as "a b\\". If the comparison
    // starts to pass, Qt Test reports that as a failure, and this block has to go.
    if (doubleQuoted && value.endsWith(u'\\')) {
        QEXPECT_FAIL("",
                     "python-dotenv takes the backslash before the closing quote for an "
                     "escaped quote when a later line holds a double quote",
                     Continue);
    }
    QCOMPARE(readBeforeQuotedLines,
             readAs(expected, {u"DOUBLE=d e"_s, u"NEXT=1"_s, u"SINGLE=s t"_s}));
}

void DotEnvWritingTest::set_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString k = u"KEY"_s;
    QTest::addRow("empty text") << k << u"v"_s << QString() << u"KEY=v\n"_s;
    // A line break is added after A=1 first; otherwise the new definition would run into the value
    // of A.
    QTest::addRow("no final LF") << k << u"v"_s << u"A=1"_s << u"A=1\nKEY=v\n"_s;
    QTest::addRow("final LF") << k << u"v"_s << u"A=1\n"_s << u"A=1\nKEY=v\n"_s;
    QTest::addRow("two final LFs") << k << u"v"_s << u"A=1\n\n"_s << u"A=1\n\nKEY=v\n"_s;
    QTest::addRow("value quoted") << k << u"two words"_s << u"A=1\n"_s
                                  << u"A=1\nKEY='two words'\n"_s;
    QTest::addRow("empty value") << k << QString() << QString() << u"KEY=\n"_s;
    // The last definition is the one DotEnv::parse uses, so replacing the first would have no
    // effect. The text also keeps its missing final line break.
    QTest::addRow("later of two definitions replaced")
        << k << u"v"_s << u"KEY=1\nA=2\nKEY=3\nB=4"_s << u"KEY=1\nA=2\nKEY=v\nB=4"_s;
    // The line is written anew from key and value, so its old comment goes as well.
    QTest::addRow("indentation and export dropped")
        << k << u"v"_s << u"A=1\n  export KEY = 1 # c\nB=2\n"_s << u"A=1\nKEY=v\nB=2\n"_s;
    QTest::addRow("comment line with other key text")
        << k << u"v"_s << u"# KEY=1\n"_s << u"# KEY=1\nKEY=v\n"_s;
    QTest::addRow("comment line whose key text matches")
        << u"#KEY"_s << u"v"_s << u"#KEY=1\n"_s << u"#KEY=v\n"_s;
    QTest::addRow("key is compared whole")
        << k << u"v"_s << u"KEY2=1\nMYKEY=2\n"_s << u"KEY2=1\nMYKEY=2\nKEY=v\n"_s;
    // The spelling passed in is written, whereas DotEnv::parse keeps the spelling it met first.
    QTest::addRow("canonically equivalent key replaced")
        << u"\u00E9"_s << u"v"_s << u"e\u0301=1\n"_s << u"\u00E9=v\n"_s;
    QTest::addRow("value with line break")
        << k << u"a\u2028b"_s << u"A=1\n"_s << u"A=1\nKEY=\"a\\u2028b\"\n"_s;

    // CR LF texts keep their line ends
    QTest::addRow("CR LF replaced")
        << k << u"v"_s << u"A=1\r\nKEY=2\r\nB=3\r\n"_s << u"A=1\r\nKEY=v\r\nB=3\r\n"_s;
    QTest::addRow("CR LF last line replaced")
        << k << u"v"_s << u"A=1\r\nKEY=2"_s << u"A=1\r\nKEY=v"_s;
    QTest::addRow("CR LF appended") << k << u"v"_s << u"A=1\r\n"_s << u"A=1\r\nKEY=v\r\n"_s;
    // The last line break present, CR LF, is used twice: to end B=2 and to end the new line.
    QTest::addRow("CR LF without final line break")
        << k << u"v"_s << u"A=1\r\nB=2"_s << u"A=1\r\nB=2\r\nKEY=v\r\n"_s;
    // The CR at the end of the text becomes the first half of a CR LF pair, and the new line then
    // ends the same way.
    QTest::addRow("final lone CR") << k << u"v"_s << u"A=1\r"_s << u"A=1\r\nKEY=v\r\n"_s;
    QTest::addRow("last line break decides")
        << k << u"v"_s << u"A=1\r\nB=2\n"_s << u"A=1\r\nB=2\nKEY=v\n"_s;

    // Other line breaks separate definitions
    QTest::addRow("definition after line separator")
        << k << u"v"_s << u"A=1\u2028KEY=2\n"_s << u"A=1\u2028KEY=v\n"_s;
    QTest::addRow("definition before lone CR")
        << k << u"v"_s << u"KEY=1\rB=2\n"_s << u"KEY=v\rB=2\n"_s;
}

void DotEnvWritingTest::set()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DotEnv::set(key, value, text), expected);
}

void DotEnvWritingTest::setReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");

    const QList<std::pair<const char*, QString>> texts = {
        {"empty", QString()},
        {"undefined", u"A=1\n# KEY=0\n"_s},
        {"defined twice", u"KEY=1\nA=2\nexport KEY='x'\n"_s},
        {"CR LF", u"A=1\r\n  KEY = 2\r\nB=3"_s},
        {"line separators", u"KEY=1\u2028A=2\u2029"_s},
    };
    // None of these values needs an escape. DotEnv::parse does not decode escapes, so a value with
    // a line break or a trailing backslash would come back different.
    const QList<std::pair<const char*, QString>> values = {
        {"empty", QString()},
        {"safe", u"a=b:c/d"_s},
        {"blanks", u"  two  words  "_s},
        {"tab", u"\ttab"_s},
        {"hash", u"x # not a comment"_s},
        {"double quotes and dollar", u"say \"$HOME\""_s},
        {"one double quote", u"\"open"_s},
        {"backslash", u"C:\\dir\\x"_s},
        {"no-break space", u"\u00A0"_s},
        {"decomposed letter", u"e\u0301"_s},
        {"emoji sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s},
    };
    // Each text is combined with each value, 5 times 11 rows.
    for (const auto& [textName, text] : texts) {
        for (const auto& [valueName, value] : values) {
            QTest::addRow("%s text, %s value", textName, valueName) << text << value;
        }
    }
}

void DotEnvWritingTest::setReadsBack()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const QString result = DotEnv::set(u"KEY"_s, value, text);

    const QHash<QString, QString> variables = DotEnv::parse(result);
    QCOMPARE(variables.value(u"KEY"_s), value);
    // Taken from the original text, so definitions lost or altered by the write show up below.
    QHash<QString, QString> others = DotEnv::parse(text);
    others.remove(u"KEY"_s);
    for (auto it = others.cbegin(); it != others.cend(); ++it) {
        QCOMPARE(variables.value(it.key()), it.value());
    }

    // Every line but the one written stays byte for byte, line ends included.
    if (!DotEnv::keys(text).contains(u"KEY"_s)) {
        // Without an earlier definition the write may only append, so the old text must be a
        // prefix of the result. A commented-out KEY does not count as a definition.
        QVERIFY(result.startsWith(text));
        return;
    }
    // Split at LF only, so a CR stays in its piece and a changed line end counts as a change.
    const QStringList before = text.split(u'\n');
    const QStringList after = result.split(u'\n');
    QCOMPARE(after.size(), before.size());
    qsizetype changed = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        changed += before[i] == after[i] ? 0 : 1;
    }
    // Exactly one, which needs a value that is not already written that way: adding the value "1"
    // would leave KEY=1 unchanged in the text with line separators and give 0.
    QCOMPARE(changed, 1);
}

void DotEnvWritingTest::quoteFix_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");

    QTest::addRow("two words") << u"KEY=two words"_s << u"KEY"_s << u"KEY='two words'"_s;
    QTest::addRow("two words before comment")
        << u"KEY=two words # note"_s << u"KEY"_s << u"KEY='two words' # note"_s;
    // Blanks before "#" shrink to one and trailing ones go, while those after "#" stay.
    QTest::addRow("comment blanks normalised")
        << u"KEY=a b    #  note  "_s << u"KEY"_s << u"KEY='a b' #  note"_s;
    QTest::addRow("first comment mark only")
        << u"KEY=a b # c # d"_s << u"KEY"_s << u"KEY='a b' # c # d"_s;
    QTest::addRow("hash without blank is value") << u"KEY=a b#c"_s << u"KEY"_s << u"KEY='a b#c'"_s;
    QTest::addRow("value starting with hash")
        << u"KEY=# not a comment"_s << u"KEY"_s << u"KEY='# not a comment'"_s;
    QTest::addRow("trailing blanks dropped") << u"KEY=a b   "_s << u"KEY"_s << u"KEY='a b'"_s;
    // The text up to the equals sign is kept; blanks after it are dropped, since the reader trims
    // them anyway.
    QTest::addRow("indentation and blanks around key kept")
        << u"  KEY  =  a b"_s << u"KEY"_s << u"  KEY  ='a b'"_s;
    QTest::addRow("export prefix kept, key shown bare")
        << u"\texport   KEY = a b"_s << u"KEY"_s << u"\texport   KEY ='a b'"_s;
    // A fix is offered even without a key, and its key field is then empty.
    QTest::addRow("line starting with equals sign") << u"=a b"_s << QString() << u"='a b'"_s;
    QTest::addRow("tab in value") << u"KEY=a\tb"_s << u"KEY"_s << u"KEY='a\tb'"_s;
    QTest::addRow("no-break space in value")
        << u"KEY=a\u00A0b"_s << u"KEY"_s << u"KEY='a\u00A0b'"_s;
    QTest::addRow("single quote, nothing to escape")
        << u"KEY=it's here"_s << u"KEY"_s << u"KEY=\"it's here\""_s;
    QTest::addRow("single backslashes")
        << u"KEY=C:\\Program Files\\x"_s << u"KEY"_s << u"KEY='C:\\Program Files\\x'"_s;
    QTest::addRow("blank with combining mark")
        << u"KEY=a \u0301b"_s << u"KEY"_s << u"KEY='a \u0301b'"_s;
    QTest::addRow("hash with combining mark starts no comment")
        << u"KEY=a #\u0301b c"_s << u"KEY"_s << u"KEY='a #\u0301b c'"_s;
    // The blank before "#" is one character with U+0600, so no comment starts and the rest of the
    // line goes inside the quotes.
    QTest::addRow("comment blank joined to prepended mark is value")
        << u"K=a b\u0600 # note"_s << u"K"_s << u"K='a b\u0600 # note'"_s;
    QTest::addRow("first equals sign with combining mark skipped")
        << u"A=\u0338B=c d"_s << u"A=\u0338B"_s << u"A=\u0338B='c d'"_s;

    // The line end stays where it is
    QTest::addRow("CR LF line") << u"KEY=a b\r"_s << u"KEY"_s << u"KEY='a b'\r"_s;
    QTest::addRow("CR LF line with comment")
        << u"KEY=a b # c\r"_s << u"KEY"_s << u"KEY='a b' # c\r"_s;
    // One line between LFs can hold several definitions. One fix quotes them all and names the
    // first.
    QTest::addRow("two definitions split by line separator")
        << u"A=a b\u2028B=c d"_s << u"A"_s << u"A='a b'\u2028B='c d'"_s;
    // The key is that of the first definition that changes, here B, because A=1 needs no quotes.
    QTest::addRow("second definition after lone CR")
        << u"A=1\rB=c d # e"_s << u"B"_s << u"A=1\rB='c d' # e"_s;
    QTest::addRow("vertical tab after value") << u"A=b c\u000B"_s << u"A"_s << u"A='b c'\u000B"_s;
}

void DotEnvWritingTest::quoteFix()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(QString, after);
    // The index 7 is arbitrary and shows that the number passed in ends up in the fix.
    const auto fix = DotEnv::quoteFix(7, line);
    QVERIFY(fix.has_value());
    QCOMPARE(listed({*fix}), listed({fixOf(7, key, line, after)}));
}

void DotEnvWritingTest::noQuoteFix_data()
{
    QTest::addColumn<QString>("line");

    QTest::addRow("empty line") << QString();
    QTest::addRow("single word") << u"KEY=value"_s;
    QTest::addRow("single word before comment") << u"KEY=value # a note"_s;
    QTest::addRow("comment") << u"# KEY=a b"_s;
    QTest::addRow("indented comment") << u" \t#KEY=a b"_s;
    QTest::addRow("no equals sign") << u"KEY a b"_s;
    QTest::addRow("empty value") << u"KEY=  \t"_s;
    QTest::addRow("double-quoted value") << u"KEY=\"a b\""_s;
    QTest::addRow("single-quoted value") << u"KEY='a b'"_s;
    QTest::addRow("unbalanced quote") << u"KEY=\"a b"_s;
    QTest::addRow("quoted value with comment") << u"KEY='a b' # c d"_s;
    QTest::addRow("blank in key only") << u"MY KEY=value"_s;
    QTest::addRow("CR LF single word") << u"KEY=value\r"_s;
    QTest::addRow("CR LF empty value") << u"KEY=\r"_s;
    QTest::addRow("zero width space") << u"KEY=a\u200Bb"_s;
    // U+0600 takes the blank into its own character, so the value has no blank. In the quoteFix
    // row where a mark follows the blank, the blank still counts.
    QTest::addRow("blank joined to prepended mark") << u"KEY=a\u0600 b"_s;
    // Placed right after an opening quote, the mark would fuse with it, and the reader would then
    // keep the quotes.
    QTest::addRow("value starting with combining mark") << u"KEY= \u0301a b"_s;
    QTest::addRow("value starting with joiner") << u"KEY=\t\u200Da b"_s;

    // Quoting would change what the line exports
    QTest::addRow("value ending with prepended mark") << u"K=a b\u0600"_s;
    QTest::addRow("value ending with supplementary prepended mark") << u"K=a b\U000110BD"_s;
    // Double quotes would need \" and \$ here. DotEnv::parse keeps those backslashes, so the value
    // would change.
    QTest::addRow("single quote with characters to escape") << u"KEY=it's \"x\" $y"_s;
    // The backslash would have to be doubled, and the reader would return both.
    QTest::addRow("trailing backslash") << u"KEY=a b\\"_s;
    QTest::addRow("two backslashes in a row") << u"KEY=\\\\server\\share x"_s;
}

void DotEnvWritingTest::noQuoteFix()
{
    QFETCH(QString, line);
    const auto fix = DotEnv::quoteFix(0, line);
    QVERIFY2(!fix.has_value(), fix ? qPrintable(fix->after) : "");
}

void DotEnvWritingTest::quoteFixes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("empty text") << QString() << QStringList();
    QTest::addRow("nothing to fix") << u"A=1\n# B=c d\nC='e f'\n"_s << QStringList();
    QTest::addRow("line indexes count empty lines")
        << u"A=1\n\nB=c d\n# x\n\nexport C = e f # g\n"_s
        << listed({fixOf(2, u"B"_s, u"B=c d"_s, u"B='c d'"_s),
                   fixOf(5, u"C"_s, u"export C = e f # g"_s, u"export C ='e f' # g"_s)});
    // Lines are cut at LF, so the CR belongs to both before and after.
    QTest::addRow("CR LF lines keep their CR")
        << u"A=b c\r\nD=e\r\nF=g h\r\n"_s
        << listed({fixOf(0, u"A"_s, u"A=b c\r"_s, u"A='b c'\r"_s),
                   fixOf(2, u"F"_s, u"F=g h\r"_s, u"F='g h'\r"_s)});
    QTest::addRow("last line without line break")
        << u"A=1\nB=c d"_s << listed({fixOf(1, u"B"_s, u"B=c d"_s, u"B='c d'"_s)});
}

void DotEnvWritingTest::quoteFixes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(listed(DotEnv::quoteFixes(text)), expected);
}

void DotEnvWritingTest::apply_data()
{
    QTest::addColumn<QList<QuoteFix>>("fixes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QuoteFix fixB = fixOf(1, u"B"_s, u"B=c d"_s, u"B='c d'"_s);
    const QuoteFix fixC = fixOf(2, u"C"_s, u"C=e f"_s, u"C='e f'"_s);
    const QString text = u"A=1\nB=c d\nC=e f\n"_s;

    QTest::addRow("no fixes") << QList<QuoteFix>() << text << text;
    QTest::addRow("all fixes") << QList<QuoteFix>{fixB, fixC} << text
                               << u"A=1\nB='c d'\nC='e f'\n"_s;
    // The line no longer equals the fix's before field, so it is left alone, and the other fix
    // still applies.
    QTest::addRow("changed line skipped")
        << QList<QuoteFix>{fixB, fixC} << u"A=1\nB=c d e\nC=e f\n"_s
        << u"A=1\nB=c d e\nC='e f'\n"_s;
    QTest::addRow("index beyond text skipped")
        << QList<QuoteFix>{fixOf(9, u"B"_s, u"B=c d"_s, u"B='c d'"_s), fixC} << text
        << u"A=1\nB=c d\nC='e f'\n"_s;
    QTest::addRow("negative index skipped")
        << QList<QuoteFix>{fixOf(-1, u"B"_s, u"B=c d"_s, u"B='c d'"_s)} << text << text;
    // The first fix has already changed the line, so the second finds no match. The order of the
    // list decides which one wins.
    QTest::addRow("second fix of a line skipped")
        << QList<QuoteFix>{fixB, fixOf(1, u"B"_s, u"B=c d"_s, u"B=\"c d\""_s)} << text
        << u"A=1\nB='c d'\nC=e f\n"_s;
    // A text that ends in LF has an empty last line, index 3 here, which matches the empty before
    // field.
    QTest::addRow("fix for the empty last line")
        << QList<QuoteFix>{fixOf(3, QString(), QString(), u"X=1"_s)} << text << text + u"X=1"_s;
    QTest::addRow("CR LF text") << DotEnv::quoteFixes(u"A=b c\r\nD=e f\r\n"_s)
                                << u"A=b c\r\nD=e f\r\n"_s << u"A='b c'\r\nD='e f'\r\n"_s;
}

void DotEnvWritingTest::apply()
{
    QFETCH(QList<QuoteFix>, fixes);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DotEnv::apply(fixes, text), expected);
}

void DotEnvWritingTest::appliedFixesLeaveNoFixes_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("LF") << u"A=b c\n  export D = e f # g h\nI=j\n=k l\n"_s;
    QTest::addRow("CR LF") << u"A=b c\r\nD=e\r\nF=g h # i j\r\n\r\n"_s;
    // There is no LF, so the whole text is a single line to quoteFixes.
    QTest::addRow("mixed line breaks")
        << u"A=b c\rD=e f\u000BG=h i\u000CJ=k l\u0085M=n o\u2028P=q r\u2029S=t u"_s;
    // A and B would need escapes and get no fix; C gets one, which keeps the list from being
    // empty.
    QTest::addRow("quotes and line breaks in values") << u"A=it's \"x\"\nB=$y z\\\r\nC=#d e"_s;
    QTest::addRow("quotes and backslashes that need no escapes")
        << u"A=it's here\nB=$y \"z\" w\r\nC=C:\\a b\\c\nD=a b\u0600 # e f"_s;
    QTest::addRow("grapheme edges")
        << u"A=a \u0301b\nB=\"c\"\u0301 d\nC=\U0001F44D \U0001F44E\nD= \u0301e f"_s;
}

void DotEnvWritingTest::appliedFixesLeaveNoFixes()
{
    QFETCH(QString, text);
    const QList<QuoteFix> fixes = DotEnv::quoteFixes(text);
    // With no fixes the checks below would hold without testing anything.
    QVERIFY(!fixes.isEmpty());
    for (const QuoteFix& fix : fixes) {
        QVERIFY2(fix.after != fix.before, qPrintable(fix.before));
        QCOMPARE(fix.after.endsWith(u'\r'), fix.before.endsWith(u'\r'));
        // Equal counts of CR, and of LF below, show that quoting neither adds nor removes line
        // breaks.
        QCOMPARE(fix.after.count(u'\r'), fix.before.count(u'\r'));
    }
    const QString fixed = DotEnv::apply(fixes, text);
    QCOMPARE(fixed.count(u'\n'), text.count(u'\n'));
    // A fix must be final; otherwise the same line would be offered for fixing again after each
    // round.
    QCOMPARE(listed(DotEnv::quoteFixes(fixed)), QStringList());
}

// Accepting a fix changes how the line is written, never what it exports. The comment a fix
// keeps after the quotes is set aside on both sides: the reader takes it into the value.
void DotEnvWritingTest::fixKeepsAssignment()
{
    int fixed = 0;
    for (const auto& [line, tail] : generatedLines(20000)) {
        const auto fix = DotEnv::quoteFix(0, line);
        if (!fix) {
            continue;
        }
        ++fixed;
        const bool tailKept = !tail.isEmpty() && fix->after.endsWith(tail);
        const QString before = tailKept ? line.chopped(tail.size()) : line;
        const QString after = tailKept ? fix->after.chopped(tail.size()) : fix->after;
        // With the tail " # note" cut off, KEY=a b and KEY='a b' both give "KEY=a b". Left on, the
        // reader would keep the quotes as part of the value.
        QVERIFY2(assignmentOf(after) == assignmentOf(before),
                 qPrintable(escaped(line) + u" -> "_s + escaped(fix->after)));
        QVERIFY2(!DotEnv::quoteFix(0, fix->after), qPrintable(escaped(fix->after)));
    }
    // Fails if no generated line was fixed, since the loop would then have checked nothing.
    QVERIFY(fixed > 0);
}

// Defines main() with a QCoreApplication, enough for QProcess and its waiting calls. The other
// test file defines main() too, so each must be built as a program of its own.
QTEST_GUILESS_MAIN(DotEnvWritingTest)
#include "tst_dotenvwriting.moc"
