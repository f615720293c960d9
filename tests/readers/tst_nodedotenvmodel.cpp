/*
 * Feeds small texts to NodeDotenvModel::read and compares the described entries as one ordered
 * list, so a missing, extra or shifted entry fails a row just as a wrong value does.
 * entries_data() supplies the pairs of text and list, and entries() reads each text with an empty
 * environment. In the expected strings a line break inside a value is written as \n, and the names
 * of the rules follow in braces.
 */
#include "DescribedEntries.h"
#include "NodeDotenvModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Where the entries of node's dotenv package lie and which rules they name: what the editor marks
// and explains. Its values are checked against the package itself in tst_readermodels.
class NodeDotenvModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the data for a test function by name, so this must stay the name of the test
    // plus "_data".
    void entries_data();
    void entries();
};

void NodeDotenvModelTest::entries_data()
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
    QTest::addRow("lone cr ends a line")
        << u"A=1\rB=2"_s << QStringList{u"0-3 A=1"_s, u"4-7 B=2"_s};
    // The entry starts at the word export, not at the key: 6 + 1 + 5 characters give 0-12. The
    // break after export does not count as multiLine.
    QTest::addRow("key on the line after export")
        << u"export\nKEY=1"_s << QStringList{u"0-12 KEY=1 {keyForm}"_s};
    // The value itself has no line break; the one between the key and the equals sign is enough
    // for multiLine.
    QTest::addRow("equals on the line after the key")
        << u"KEY\n=value"_s << QStringList{u"0-10 KEY=value {multiLine,keyForm}"_s};
    QTest::addRow("quoted value on the line after equals")
        << u"KEY=\n\"value\""_s << QStringList{u"0-12 KEY=value {multiLine}"_s};
    QTest::addRow("colon separator")
        << u"KEY: value"_s << QStringList{u"0-10 KEY=value {keyForm}"_s};
    // No key is reported here, so nothing stands between the two blanks before "ignored".
    QTest::addRow("key with a blank")
        << u"MY KEY=1\nNEXT=2"_s << QStringList{u"0-8  ignored {keyForm}"_s, u"9-15 NEXT=2"_s};
    QTest::addRow("key of an object's prototype")
        << u"__proto__=1"_s << QStringList{u"0-11 __proto__ ignored {keyForm}"_s};
    QTest::addRow("backquotes taken off")
        << u"KEY=`a`"_s << QStringList{u"0-7 KEY=a {quoteKept}"_s};
    QTest::addRow("unclosed quote kept") << u"KEY='a"_s << QStringList{u"0-6 KEY='a {quoteKept}"_s};
    QTest::addRow("text after closing quote")
        << u"KEY=\"a\" b"_s << QStringList{u"0-9 KEY=\"a\" b {quoteKept}"_s};
    // The backslash does not protect the quote at offset 7: that quote closes the value, the
    // backslash stays in it, and # c is left as a comment.
    QTest::addRow("escaped quote closes before a comment")
        << u"KEY=\"a\\\" # c"_s << QStringList{u"0-12 KEY=a\\ {inlineComment}"_s};
    QTest::addRow("quotes taken off after a line separator")
        << u"KEY=x\u2028'y'"_s << QStringList{u"0-9 KEY=x\u2028y {multiLine,quoteKept}"_s};
    QTest::addRow("vertical tab trimmed")
        << u"KEY=\u000bvalue"_s << QStringList{u"0-10 KEY=value {multiLine,blanks}"_s};
    QTest::addRow("comment line after quotes")
        << u"KEY='x'\n# note\nNEXT=1"_s << QStringList{u"0-7 KEY=x"_s, u"15-21 NEXT=1"_s};
    // The span takes in the indentation: 11 characters and two line breaks put its start at 13,
    // while the K is at 15.
    QTest::addRow("indented after a comment and a blank line")
        << u"  # comment\n\n  KEY=1"_s << QStringList{u"13-20 KEY=1"_s};
    QTest::addRow("comment as the whole value")
        << u"KEY=#c"_s << QStringList{u"0-6 KEY= {inlineComment}"_s};
}

void NodeDotenvModelTest::entries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(DescribedEntries::of(DotEnv::NodeDotenvModel::read(text, {})), expected);
}

QTEST_GUILESS_MAIN(NodeDotenvModelTest)
#include "tst_nodedotenvmodel.moc"
