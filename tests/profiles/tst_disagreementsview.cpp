// The list of the lines other programs read otherwise, built from given disagreements: one row
// per line and key with its line counted from 1, keys shown as names are, and the line a row
// stands for handed back when it is chosen. Set QUORVEL_SCREENSHOTS to a folder to keep
// pictures.
#include "DisagreementsView.h"
#include "Screenshot.h"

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
        for (int column = 0; column < tree->columnCount(); ++column)
            cells.append(item->text(column));
        rows.append(cells.join(u" | "_s));
    }
    return rows;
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
        // A key is whatever a reader took for one: it may hold a line break or turn the text
        // around it right to left.
        QTest::addRow("keys as names are shown")
            << QList<Disagreement>{{2, u"A\nB"_s, {Reader::sh}, ReadingRule::keyForm},
                                   {3, u"safe\u202Egnp.exe"_s, {Reader::sh}, ReadingRule::keyForm}}
            << QStringList{u"3 | A\u21B5B | sh | key not taken"_s,
                           u"4 | \u2068safe\uFFFDgnp.exe\u2069 | sh | key not taken"_s};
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
        if (QTest::currentDataTag() == QByteArray("three kinds"))
            saveScreenshot(&view, u"disagreements"_s);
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
        for (int line = 0; line < 5000; ++line)
            many.append({line, u"KEY_%1"_s.arg(line), {Reader::sh}, ReadingRule::shellWords});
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
