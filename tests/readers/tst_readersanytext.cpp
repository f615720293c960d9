/*
 * Gives awkward texts to each reader model and then to the comparison of all readers, and checks
 * the shape of the results instead of their values. No real program takes part, so nothing here
 * says whether a reading is right. A row passes only if each call returns and its positions, line
 * numbers and keys stay within bounds.
 */
#include "Disagreements.h"
#include "ReaderModels.h"

#include <QTest>

using namespace Qt::StringLiterals;
using DotEnv::ReaderModels::Reader;

// Every model reads any text to an end, as the editor runs them on whatever is typed: entries lie
// inside the text in order, and a program that refuses the text says at which line.
class ReadersAnyTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyModelReadsIt_data();
    void everyModelReadsIt();
};

// The long rows repeat a piece hundreds or thousands of times, so that deep recursion, or a search
// through the rest of the text from each line, becomes noticeable.
void ReadersAnyTextTest::everyModelReadsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("empty") << QString();
    QTest::addRow("only blanks") << u"   "_s;
    QTest::addRow("lone backslash") << u"\\"_s;
    QTest::addRow("lone dollar brace") << u"${"_s;
    QTest::addRow("only quotes") << u"K='\"'\"`\\'\\\"\r"_s;
    // Half of a surrogate pair is not valid UTF-16, but a QString can hold it, so the models may
    // meet it.
    QTest::addRow("lone high surrogate") << u"KEY=\"a"_s + QChar(0xD800) + u"\"\n"_s;
    QTest::addRow("lone low surrogate") << u"KEY=\"a"_s + QChar(0xDC00) + u"${"_s;
    QTest::addRow("nul") << u"KEY="_s + QChar(0) + u"\n'"_s + QChar(0);
    QTest::addRow("nul key") << QChar(0) + u"=1\n"_s + QChar(0);
    QTest::addRow("many unclosed quotes") << u"K='\n"_s.repeated(2000);
    QTest::addRow("many escaped quotes") << u"K=\"\\\"\n"_s.repeated(2000);
    QTest::addRow("many quotes on one line") << u"K='"_s + u"' '"_s.repeated(2000);
    QTest::addRow("unclosed quotes holding equals") << u"K=\"a="_s.repeated(2000);
    QTest::addRow("many unclosed braces") << u"K=${${${"_s.repeated(2000);
    // 2000 openings followed by 2000 closing braces, so each default holds the next one and the
    // nesting is 2000 levels deep.
    QTest::addRow("deep braces") << u"KEY="_s + u"${UNSET:-"_s.repeated(2000) +
                                        u"}"_s.repeated(2000);
    QTest::addRow("many dollars") << u"K=$${${}$"_s.repeated(2000);
    QTest::addRow("many empty keys") << u" =\n"_s.repeated(2000);
    QTest::addRow("many lines of blanks") << u"   \n"_s.repeated(2000) + u"K=1"_s;
    QTest::addRow("many lines without equals") << u"word\n"_s.repeated(2000) + u"K=1"_s;
    QTest::addRow("many line separators") << u"K=a\u2028'b'\u2029"_s.repeated(2000);
    QTest::addRow("export alone on many lines") << u"export\n"_s.repeated(2000);
    QTest::addRow("words node reads as keys across lines")
        << u"A=1\ntoken one\nword # x\nexport B=2\n"_s.repeated(500);
    QTest::addRow("keys with controls and direction overrides")
        << u"K\x1b]0;x\x07=a # b\nsafe\u202Egnp.exe=v # c\n\u200BZ=1 # d\n"_s.repeated(500);
    QTest::addRow("long line of operators") << u"A=1 ;&|<>()`$(("_s.repeated(500);
}

void ReadersAnyTextTest::everyModelReadsIt()
{
    QFETCH(QString, text);
    for (const Reader reader : DotEnv::ReaderModels::all) {
        const QByteArray name = DotEnv::ReaderModels::name(reader).toUtf8();
        const DotEnv::Reading reading = DotEnv::ReaderModels::read(reader, text, {});
        // Starts anew for each reader. Entries may share a start, and only starts are compared, so
        // an entry may begin before the previous one ends.
        qsizetype previousStart = 0;
        for (const DotEnv::ReadEntry& entry : reading.entries) {
            QVERIFY2(entry.start >= previousStart, name);
            QVERIFY2(entry.start <= entry.end, name);
            QVERIFY2(entry.end <= text.size(), name);
            previousStart = entry.start;
        }
        // Holds in one direction only: a failed reading needs an error entry, and one without
        // entries fails here, but an error entry does not require the reading to be failed.
        if (reading.failed) {
            QVERIFY2(std::any_of(reading.entries.cbegin(), reading.entries.cend(),
                                 [](const DotEnv::ReadEntry& entry) {
                                     return entry.outcome == DotEnv::ReadOutcome::error;
                                 }),
                     name);
        }
    }
    // Counts line feeds only, plus one: an empty text has one line, and "A=1\n" has two, the last
    // one empty.
    const int lines = int(text.count(u'\n')) + 1;
    for (const Disagreement& disagreement : DotEnv::Disagreements::of(text)) {
        QVERIFY(disagreement.line >= 0 && disagreement.line < lines);
        QVERIFY(disagreement.lines >= 1 && disagreement.line + disagreement.lines <= lines);
        QVERIFY(!disagreement.readers.isEmpty());
        // What a reader took for a key is kept only as a name, never as text that may be a value.
        QVERIFY2(disagreement.key.isEmpty() || DotEnv::Disagreements::isName(disagreement.key),
                 disagreement.key.toUtf8().toPercentEncoding().constData());
    }
}

QTEST_GUILESS_MAIN(ReadersAnyTextTest)
#include "tst_readersanytext.moc"
