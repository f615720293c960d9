/*
 * Checks what NodeEnvFileModel::read makes of short texts, many of them malformed, by comparing
 * its described entries with hand-written lists. entries_data() holds the cases, and entries()
 * reads each one against an environment that already has DEFINED. Keys can hold line breaks, tabs,
 * blanks or a NUL here, so the expected strings show such characters in the key as well as in the
 * value. Offsets refer to the text as given, including carriage returns that the reading takes
 * out.
 */
#include "DescribedEntries.h"
#include "NodeEnvFileModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Where the entries of node --env-file lie, which rules they name, and what reaches the
// environment. Its values are checked against node itself in tst_readermodels.
class NodeEnvFileModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
};

void NodeEnvFileModelTest::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("inline comment")
        << u"KEY=a # c\nNEXT=1"_s << QStringList{u"0-9 KEY=a {inlineComment}"_s, u"10-16 NEXT=1"_s};
    QTest::addRow("line break escape")
        << u"KEY=\"a\\nb\""_s << QStringList{u"0-10 KEY=a\\nb {escape}"_s};
    QTest::addRow("value over two lines")
        << u"KEY=\"one\ntwo\"\nNEXT=1"_s
        << QStringList{u"0-13 KEY=one\\ntwo {multiLine}"_s, u"14-20 NEXT=1"_s};
    QTest::addRow("cr lf") << u"A=1\r\nB=2\r\n"_s << QStringList{u"0-3 A=1"_s, u"5-8 B=2"_s};
    // Without the CR the text reads A=1B=2, so the value is 1B=2; the span still counts the CR and
    // ends at 7.
    QTest::addRow("lone cr taken out") << u"A=1\rB=2"_s << QStringList{u"0-7 A=1B=2"_s};
    // The key runs up to the equals sign, across the line end, which makes it WORD, a line break
    // and KEY.
    QTest::addRow("line without equals joins the next key")
        << u"WORD\nKEY=1"_s << QStringList{u"0-10 WORD\\nKEY=1 {multiLine,keyForm}"_s};
    // The line break at offset 3 is part of the key, yet the span starts at 4, on the line that
    // has the equals sign.
    QTest::addRow("key of blanks on a later line")
        << u"A=1\n =2"_s << QStringList{u"0-3 A=1"_s, u"4-7 \\n=2 {keyForm}"_s};
    // A=1 keeps its value, but from =2 on the assignments are listed as ignored and without a key,
    // even B=3 and C=4. The comment and the blank line give no entry, hence the gap from 10 to 16.
    QTest::addRow("empty key stops the reading")
        << u"A=1\n=2\nB=3\n# c\n\nC=4"_s
        << QStringList{u"0-3 A=1"_s, u"4-6  ignored {keyForm}"_s, u"7-10  ignored {keyForm}"_s,
                       u"16-19  ignored {keyForm}"_s};
    QTest::addRow("comment holding equals on the last line")
        << u"A=1\n#B=2"_s << QStringList{u"0-3 A=1"_s, u"4-8 #B=2 {keyForm}"_s};
    QTest::addRow("export with two blanks")
        << u"export  KEY=1"_s << QStringList{u"0-13  KEY=1 {keyForm}"_s};
    QTest::addRow("tab before key") << u"\tKEY=1"_s << QStringList{u"0-6 \\tKEY=1 {keyForm}"_s};
    QTest::addRow("tab before value")
        << u"KEY=\tvalue"_s << QStringList{u"0-10 KEY=\\tvalue {blanks}"_s};
    // One line gives two entries with the same span: KEY is ignored, and the text from the quote
    // on is read as a key of its own, "a with the value b.
    QTest::addRow("unclosed quote holding equals on the last line")
        << u"KEY=\"a=b"_s
        << QStringList{u"0-8 KEY ignored {quoteKept}"_s, u"0-8 \"a=b {keyForm}"_s};
    QTest::addRow("unclosed quote keeps trailing blanks")
        << u"KEY=\"abc  \nNEXT=1"_s
        << QStringList{u"0-10 KEY=\"abc   {quoteKept,blanks}"_s, u"11-17 NEXT=1"_s};
    QTest::addRow("text after closing quote dropped")
        << u"KEY=\"a\" b"_s << QStringList{u"0-9 KEY=a {quoteKept}"_s};
    QTest::addRow("comment after closing quote")
        << u"KEY=\"a\" # c"_s << QStringList{u"0-11 KEY=a {inlineComment}"_s};
    QTest::addRow("backquotes taken off")
        << u"KEY=`a`"_s << QStringList{u"0-7 KEY=a {quoteKept}"_s};
    // The environment's value wins over the file's x, so this row depends on the DEFINED that
    // entries() passes in.
    QTest::addRow("key the environment has")
        << u"DEFINED=x\nKEY=1"_s << QStringList{u"0-9 DEFINED ignored"_s, u"10-15 KEY=1"_s};
    QTest::addRow("nul ends a value")
        << u"KEY=a"_s + QChar(0) + u"b"_s << QStringList{u"0-7 KEY=a"_s};
    // Node sets the keys in sorted order, and "K<NUL>A" sorts before "K<NUL>B".
    QTest::addRow("nul makes two keys one name")
        << u"K"_s + QChar(0) + u"A=1\nK"_s + QChar(0) + u"B=2\nK"_s + QChar(0) + u"A=3"_s
        << QStringList{u"0-5 K=1"_s, u"6-11 K"_s + QChar(0) + u"B ignored"_s, u"12-17 K=3"_s};
    // Both CRs and the LF lie outside the spans, so L starts at 3 + 3 = 6.
    QTest::addRow("cr before cr lf")
        << u"K=1\r\r\nL=2"_s << QStringList{u"0-3 K=1"_s, u"6-9 L=2"_s};
}

void NodeEnvFileModelTest::entries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const DotEnv::Environment environment{{u"DEFINED"_s, u"defined"_s}};
    QCOMPARE(DescribedEntries::of(DotEnv::NodeEnvFileModel::read(text, environment)), expected);
}

QTEST_GUILESS_MAIN(NodeEnvFileModelTest)
#include "tst_nodeenvfilemodel.moc"
