/*
 * Runs short texts through DirenvModel::read and compares the result, turned into strings by
 * DescribedEntries::of, with a list written by hand. Qt Test calls entries() once for each row
 * that entries_data() adds. An expected string opens with the entry's offsets in the text, the end
 * exclusive, so "0-3 A=1" covers the three characters before the line end. A final "failed" stands
 * for a reading that gave up, and lines after that point have no entry.
 */
#include "DescribedEntries.h"
#include "DirenvModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Where direnv's entries lie, which rules they name, and where it gives up on a file: what the
// editor marks and explains. Its values are checked against the program itself in
// tst_readermodels.
class DirenvModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
};

void DirenvModelTest::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // B=2 starts at 7 because both CR LF pairs count towards the offset: 3 + 2 + 2.
    QTest::addRow("blank cr lf lines")
        << u"A=1\r\n\r\nB=2"_s << QStringList{u"0-3 A=1"_s, u"7-10 B=2"_s};
    QTest::addRow("refused line stops the file")
        << u"A=1\nB C=2\nD=3"_s
        << QStringList{u"0-3 A=1"_s, u"4-9 B C error {keyForm}"_s, u"failed"_s};
    QTest::addRow("unquoted blank stops the file")
        << u"A=a b\nD=3"_s << QStringList{u"0-5 A error"_s, u"failed"_s};
    QTest::addRow("inline comment")
        << u"KEY=a # c"_s << QStringList{u"0-9 KEY=a {inlineComment}"_s};
    QTest::addRow("line break escapes")
        << u"KEY=\"a\\nb\""_s << QStringList{u"0-10 KEY=a\\nb {escape}"_s};
    QTest::addRow("expansion") << u"KEY=$DEFINED"_s
                               << QStringList{u"0-12 KEY=defined {expansion}"_s};
    QTest::addRow("single quotes keep dollars")
        << u"KEY='$DEFINED'"_s << QStringList{u"0-14 KEY=$DEFINED"_s};
    // An error on the key costs just this entry: there is no "failed", and C=2 is still read,
    // unlike D=3 in the rows above.
    QTest::addRow("key bash refuses")
        << u"A.B=1\nC=2"_s << QStringList{u"0-5 A.B error {keyForm}"_s, u"6-9 C=2"_s};
    QTest::addRow("unterminated quote kept")
        << u"KEY=\"abc"_s << QStringList{u"0-8 KEY=\"abc {quoteKept}"_s};
    QTest::addRow("no-break space kept")
        << u"KEY=\u00a0x"_s << QStringList{u"0-6 KEY=\u00a0x {blanks}"_s};
    // The span runs to 7, over the NUL and the b, although the value is a alone.
    QTest::addRow("value ends at nul")
        << u"KEY=a"_s + QChar(0) + u"b"_s << QStringList{u"0-7 KEY=a"_s};
    QTest::addRow("colon separator") << u"KEY: v"_s << QStringList{u"0-6 KEY=v"_s};
}

void DirenvModelTest::entries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const DotEnv::Environment environment{{u"DEFINED"_s, u"defined"_s}};
    QCOMPARE(DescribedEntries::of(DotEnv::DirenvModel::read(text, environment)), expected);
}

QTEST_GUILESS_MAIN(DirenvModelTest)
#include "tst_direnvmodel.moc"
