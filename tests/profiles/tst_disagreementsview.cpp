// The list of the lines other programs read otherwise, built from given disagreements: one row
// per line and key with its line counted from 1, keys shown where they are names, and the line a
// row stands for handed back when it is chosen. Set QUORVEL_SCREENSHOTS to a folder to keep
// pictures.
#include "Disagreements.h"
#include "DisagreementsView.h"
#include "Screenshot.h"

#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using DotEnv::ReadingRule;
using DotEnv::ReaderModels::Reader;

namespace {

QTreeWidget* list(const DisagreementsView& view)
{
    return view.findChild<QTreeWidget*>(u"disagreementList"_s);
}

QStringList rowTexts(const DisagreementsView& view)
{
    QStringList rows;
    const QTreeWidget* tree = list(view);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        QStringList cells;
        for (int column = 0; column < tree->columnCount(); ++column) {
            cells.append(item->text(column));
        }
        rows.append(cells.join(u" | "_s));
    }
    return rows;
}

// Every text the view gives: of each cell its text and tooltip, and everything its accessible
// objects say, down to the cells.
QStringList shownTexts(const DisagreementsView& view)
{
    QStringList texts;
    const QTreeWidget* tree = list(view);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        for (int column = 0; column < tree->columnCount(); ++column) {
            texts << item->text(column) << item->toolTip(column);
        }
    }
    QList<QAccessibleInterface*> open{
        QAccessible::queryAccessibleInterface(const_cast<DisagreementsView*>(&view))};
    while (!open.isEmpty()) {
        QAccessibleInterface* element = open.takeLast();
        for (const QAccessible::Text kind :
             {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
            texts << element->text(kind);
        }
        for (int child = 0; child < element->childCount(); ++child) {
            open.append(element->child(child));
        }
    }
    return texts;
}

const QList<Disagreement> threeKinds{
    {0, u"GREETING"_s, {Reader::pythonDotenv, Reader::sh}, ReadingRule::inlineComment},
    {4, u"PATTERN"_s, {Reader::nodeEnvFile}, ReadingRule::escape | ReadingRule::quoteKept},
    {11, u"HOME_BIN"_s, {Reader::direnv}, ReadingRule::expansion},
};

} // namespace

class DisagreementsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneRowPerDisagreement_data()
    {
        QTest::addColumn<QList<Disagreement>>("disagreements");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("three kinds")
            << threeKinds
            << QStringList{u"1 | GREETING | python-dotenv, sh | inline comment"_s,
                           u"5 | PATTERN | node --env-file | escape, quote kept"_s,
                           u"12 | HOME_BIN | direnv | expansion"_s};
        // A key is whatever a reader took for one: it may hold a line break, turn the text
        // around it right to left or be a token pasted on a line of its own.
        QTest::addRow("text that is not a name is not shown")
            << QList<Disagreement>{{2, u"A\nB"_s, {Reader::sh}, ReadingRule::keyForm},
                                   {3, u"safe\u202Egnp.exe"_s, {Reader::sh}, ReadingRule::keyForm},
                                   {4, u"two words"_s, {Reader::sh}, ReadingRule::shellWords},
                                   {5, u"9LIVES"_s, {Reader::direnv}, ReadingRule::keyForm}}
            << QStringList{u"3 | not an assignment | sh | key not taken"_s,
                           u"4 | not an assignment | sh | key not taken"_s,
                           u"5 | not an assignment | sh | blanks in a shell"_s,
                           u"6 | not an assignment | direnv | key not taken"_s};
        QTest::addRow("lines read as one")
            << QList<Disagreement>{{1, {}, {Reader::nodeEnvFile}, ReadingRule::keyForm, 3},
                                   {1, {}, {Reader::direnv}, ReadingRule::keyForm},
                                   {3, u"B"_s, {Reader::nodeEnvFile}, ReadingRule::multiLine}}
            << QStringList{u"2\u20134 | not an assignment | node --env-file | key not taken"_s,
                           u"2 | not an assignment | direnv | key not taken"_s,
                           u"4 | B | node --env-file | multi-line value"_s};
        // A program that loads nothing of the file: said once, with the line it stops at.
        QTest::addRow("whole file not read")
            << QList<Disagreement>{{2,
                                    {},
                                    {Reader::direnv, Reader::sh},
                                    ReadingRule::keyForm,
                                    1,
                                    true},
                                   {2, u"B"_s, {Reader::pythonDotenv}, ReadingRule::escape}}
            << QStringList{u"whole file | not read | direnv, sh | line 3: key not taken"_s,
                           u"3 | B | python-dotenv | escape"_s};
    }

    void oneRowPerDisagreement()
    {
        QFETCH(QList<Disagreement>, disagreements);
        QFETCH(QStringList, rows);
        DisagreementsView view(disagreements);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(rowTexts(view), rows);
        const QTreeWidget* tree = list(view);
        QCOMPARE(tree->headerItem()->text(0), u"Line"_s);
        QVERIFY(tree->hasFocus());
        if (QTest::currentDataTag() == QByteArray("three kinds")) {
            saveScreenshot(&view, u"disagreements"_s);
        }
    }

    // Lines holding a token where an assignment belongs are listed by their numbers and what
    // became of them: no cell, cell's tooltip or text read out by an assistive technology shows
    // any of the token.
    void pastedTokensNeverShown()
    {
        // Put together as the test runs, so that nothing that scans sources for leaked tokens
        // takes it for a real one.
        const QString token = u"ghp_"_s + u"16C7e42F292c6912E7710c838347Ae178B4a"_s;
        const QString text = u"A=1\n"_s + token + u"\nexport B=2\nBearer "_s + token +
                             u"=v # c\n"_s + token + u"\n"_s;
        DisagreementsView view(DotEnv::Disagreements::of(text));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString everyone = u"python-dotenv, node-dotenv, node --env-file, direnv, sh"_s;
        QCOMPARE(rowTexts(view),
                 (QStringList{u"whole file | not read | direnv | line 2: key not taken"_s,
                              u"2\u20133 | not an assignment | node --env-file | multi-line "
                              "value, key not taken"_s,
                              u"3 | B | node --env-file | multi-line value, key not taken"_s,
                              u"4 | key that is no name | python-dotenv, node-dotenv, node "
                              "--env-file, sh | inline comment, blanks in a shell, key not "
                              "taken"_s}));
        const QStringList shown = shownTexts(view);
        QVERIFY(shown.contains(u"not an assignment"_s));
        for (const QString& part : shown) {
            for (qsizetype from = 0; from + 8 <= token.size(); ++from) {
                QVERIFY2(!part.contains(token.sliced(from, 8)), qPrintable(part));
            }
        }
    }

    void choosingARowHandsBackItsLine_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addRow("clicked") << false;
        QTest::addRow("Down and Return") << true;
    }

    void choosingARowHandsBackItsLine()
    {
        QFETCH(bool, byKeyboard);
        DisagreementsView view(threeKinds);
        QSignalSpy chosen(&view, &DisagreementsView::lineChosen);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTreeWidget* tree = list(view);
        if (byKeyboard) {
            QTest::keyClick(tree, Qt::Key_Down);
            QTest::keyClick(tree, Qt::Key_Return);
        } else {
            const QRect row = tree->visualItemRect(tree->topLevelItem(1));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        }
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.first().first().toInt(), 4);
    }

    // Thousands of lines scroll inside the popover instead of growing it off the screen.
    void manyLinesScroll()
    {
        QList<Disagreement> many;
        for (int line = 0; line < 5000; ++line) {
            many.append({line, u"KEY_%1"_s.arg(line), {Reader::sh}, ReadingRule::shellWords});
        }
        DisagreementsView view(many);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTreeWidget* tree = list(view);
        QCOMPARE(tree->topLevelItemCount(), 5000);
        QCOMPARE(tree->height(), 260);
        QVERIFY(tree->verticalScrollBar()->maximum() > 0);
        QCOMPARE(tree->topLevelItem(4999)->text(0), u"5000"_s);
    }
};

QTEST_MAIN(DisagreementsViewTest)
#include "tst_disagreementsview.moc"
