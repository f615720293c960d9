/*
 * Compares the entries that PythonDotenvModel::read finds in short texts with hand-written
 * descriptions, covering quoting, line ends, expansion and recovery after an error. entries_data()
 * lists the cases, and entries() reads each with DEFINED set, so that an expansion has something
 * to find. An entry marked "error" does not end the reading: the rows that have a further line
 * expect it to be read as usual.
 */
#include "DescribedEntries.h"
#include "PythonDotenvModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Where python-dotenv's entries lie and which rules they name: what the editor marks and
// explains. Its values are checked against the program itself in tst_readermodels.
class PythonDotenvModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
};

void PythonDotenvModelTest::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("value over two lines")
        << u"KEY=\"a\nb\"\nNEXT=1"_s
        << QStringList{u"0-9 KEY=a\\nb {multiLine}"_s, u"10-16 NEXT=1"_s};
    QTest::addRow("cr lf") << u"A=1\r\nB=2\r\n"_s << QStringList{u"0-3 A=1"_s, u"5-8 B=2"_s};
    QTest::addRow("lone cr ends a line")
        << u"A=1\rB=2"_s << QStringList{u"0-3 A=1"_s, u"4-7 B=2"_s};
    QTest::addRow("inline comment") << u"KEY=a #c"_s << QStringList{u"0-8 KEY=a {inlineComment}"_s};
    QTest::addRow("comment after quotes")
        << u"KEY='x' # c"_s << QStringList{u"0-11 KEY=x {inlineComment}"_s};
    QTest::addRow("escape") << u"KEY=\"a\\tb\""_s << QStringList{u"0-10 KEY=a\\tb {escape}"_s};
    QTest::addRow("expansion in single quotes")
        << u"KEY='${DEFINED}'"_s << QStringList{u"0-16 KEY=defined {expansion}"_s};
    QTest::addRow("text after closing quote")
        << u"KEY=\"a\"b\nNEXT=1"_s << QStringList{u"0-8 KEY error"_s, u"9-15 NEXT=1"_s};
    // The quote opened before a closes at the one after NEXT=, and the b behind it makes the entry
    // an error. It reaches to the end of that second line, offset 15, so NEXT gets no entry and
    // LAST is read normally.
    QTest::addRow("error over lines")
        << u"KEY=\"a\nNEXT=\"b\"\nLAST=1"_s
        << QStringList{u"0-15 KEY error {multiLine}"_s, u"16-22 LAST=1"_s};
    // The later KEY without an equals sign also affects the earlier entry: KEY=1 is listed as
    // ignored, not with its value 1.
    QTest::addRow("key alone takes its value away")
        << u"KEY=1\nKEY"_s << QStringList{u"0-5 KEY ignored"_s, u"6-9 KEY ignored"_s};
    QTest::addRow("key with a blank")
        << u"MY KEY=1"_s << QStringList{u"0-8 MY KEY error {keyForm}"_s};
    QTest::addRow("single quoted key")
        << u"'MY KEY'=1"_s << QStringList{u"0-10 MY KEY=1 {keyForm}"_s};
    QTest::addRow("file separator stripped")
        << u"KEY=a\u001c"_s << QStringList{u"0-6 KEY=a {blanks}"_s};
    // The value loses its last character as in the row above, but here no blanks rule is named.
    QTest::addRow("no-break space stripped as quorvel does")
        << u"KEY=a\u00a0"_s << QStringList{u"0-6 KEY=a"_s};
    QTest::addRow("comment after export")
        << u"export #x\nNEXT=2"_s << QStringList{u"0-9  ignored"_s, u"10-16 NEXT=2"_s};
    QTest::addRow("indented after blank lines") << u"\n\n  KEY=1"_s << QStringList{u"2-9 KEY=1"_s};
}

void PythonDotenvModelTest::entries()
{
    // QFETCH looks columns up by name and type, so both lines must match the addColumn calls in
    // entries_data().
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const DotEnv::Environment environment{{u"DEFINED"_s, u"defined"_s}};
    QCOMPARE(DescribedEntries::of(DotEnv::PythonDotenvModel::read(text, environment)), expected);
}

// The main function runs without a GUI. The moc output has to be included after the class, because
// a Q_OBJECT class defined in a .cpp file has no header to carry it.
QTEST_GUILESS_MAIN(PythonDotenvModelTest)
#include "tst_pythondotenvmodel.moc"
