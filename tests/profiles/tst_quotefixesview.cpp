// The quote-fix popover's content built from the proposals of real dotenv texts: its button,
// its rows, and lines too long for it. Set QUORVEL_SCREENSHOTS to a folder to keep pictures.
#include "DotEnv.h"
#include "QuoteFixesView.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// findChildren searches the whole widget tree below the view, so comparing this list with an
// expected one checks the number and order of the labels as well as their texts. With no such
// label the list is empty.
QStringList texts(const QWidget& view, const QString& objectName)
{
    QStringList result;
    for (const QLabel* label : view.findChildren<QLabel*>(objectName)) {
        result << label->text();
    }
    return result;
}

} // namespace

// Each test turns dotenv text into proposals with DotEnv::quoteFixes, builds a view of its own
// from them and reads the widgets back by object name, so renaming one in the view breaks the
// lookups here. Qt Test runs a slot once per row of the matching _data slot.
class QuoteFixesViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsEveryFix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");

        QTest::addRow("one fix") << u"A=1\nGREETING=hello world\n"_s << u"Fix"_s
                                 << QStringList{u"GREETING=hello world"_s}
                                 << QStringList{u"GREETING='hello world'"_s};
        // Two of the four lines give a proposal: the spaces in the comment line don't count, and
        // the trailing "# two" stays outside the added quotes.
        QTest::addRow("several fixes, in line order")
            << u"NAME=Jane Doe\n# a comment with spaces\nOK=1\nexport PATHS=/a /b # two\n"_s
            << u"Fix All"_s << QStringList{u"NAME=Jane Doe"_s, u"export PATHS=/a /b # two"_s}
            << QStringList{u"NAME='Jane Doe'"_s, u"export PATHS='/a /b' # two"_s};
    }

    void listsEveryFix()
    {
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);

        QuoteFixesView view(DotEnv::quoteFixes(text));
        view.show();
        // Sizes are settled only once the view is shown, so the width is compared after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.findChild<QPushButton*>(u"fixAllButton"_s)->text(), button);
        QCOMPARE(view.findChildren<QWidget*>(u"quoteFixRow"_s).size(), before.size());
        QCOMPARE(texts(view, u"quoteFixBefore"_s), before);
        QCOMPARE(texts(view, u"quoteFixAfter"_s), after);
        // findChild returns a single label, so the strike-out is checked on one row only.
        QVERIFY(view.findChild<QLabel*>(u"quoteFixBefore"_s)->font().strikeOut());
        QCOMPARE(view.width(), 380);
        if (before.size() > 1) {
            saveScreenshot(&view, u"quote-fixes"_s);
        }
    }

    void fixAllRequested_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::addRow("button clicked") << false;
        QTest::addRow("Return pressed") << true;
    }

    void fixAllRequested()
    {
        QFETCH(bool, byReturn);
        QuoteFixesView view(DotEnv::quoteFixes(u"A=b c\nD=e f\n"_s));
        // The spy has to be connected before the input. The text holds two fixes, yet one signal
        // is expected, not one per fix.
        QSignalSpy requested(&view, &QuoteFixesView::fixAllRequested);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (byReturn) {
            // The key goes to the view itself, not to the button.
            QTest::keyClick(&view, Qt::Key_Return);
        } else {
            QTest::mouseClick(view.findChild<QPushButton*>(u"fixAllButton"_s), Qt::LeftButton);
        }
        QCOMPARE(requested.size(), 1);
    }

    // A long line keeps its start (the key) and its end (the quote just added) in sight.
    void longLineShortenedInTheMiddle_data()
    {
        QTest::addColumn<int>("length");
        QTest::addRow("a little too long") << 60;
        QTest::addRow("a megabyte") << (1 << 20);
    }

    void longLineShortenedInTheMiddle()
    {
        QFETCH(int, length);
        // The spaces in the value are what call for quotes. With length 60 the line has 11 + 60 +
        // 8 + 60 + 9 = 148 characters.
        const QString line = u"LONG_START="_s + QString(length, u'x') + u" middle "_s +
                             QString(60, u'y') + u" tail_END"_s;
        const QList<QuoteFix> fixes = DotEnv::quoteFixes(line);
        // A failed comparison leaves the test here, before fixes[0] is read below.
        QCOMPARE(fixes.size(), 1);
        QuoteFixesView view(fixes);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QStringList names{u"quoteFixBefore"_s, u"quoteFixAfter"_s};
        for (const QString& name : names) {
            const auto* label = view.findChild<QLabel*>(name);
            // The end to look for differs per label: "l_END" before the fix, "_END'" after it.
            const QString whole = name == u"quoteFixBefore" ? fixes[0].before : fixes[0].after;
            const QString shown = label->text();
            QVERIFY2(shown.contains(u'…'), qPrintable(shown));
            QVERIFY2(shown.startsWith(u"LONG_START="), qPrintable(shown));
            QVERIFY2(shown.endsWith(whole.right(5)), qPrintable(shown));
            // A text wider than its label would be cut off at the edge, hiding the end that must
            // stay visible.
            QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        }
        QCOMPARE(view.width(), 380);
        if (length < 100) {
            saveScreenshot(&view, u"quote-fixes-long-line"_s);
        }
    }

    // Lines split at LF may keep a CR; shown as a visible mark, it cannot break the row.
    void lineBreakInLineStaysOnOneLine()
    {
        const QList<QuoteFix> fixes = DotEnv::quoteFixes(u"A=b c\r\nB=d e\r\n"_s);
        QCOMPARE(fixes.size(), 2);
        QuoteFixesView view(fixes);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const QLabel* label : view.findChildren<QLabel*>(u"quoteFixBefore"_s)) {
            QVERIFY(!label->text().contains(u'\r'));
            // U+240D is the visible symbol for a carriage return.
            QVERIFY(label->text().contains(QChar(0x240D)));
            // Two lines of text would need at least twice the line spacing.
            QVERIFY(label->height() < 2 * label->fontMetrics().lineSpacing());
        }
    }

    // More fixes than fit scroll inside the popover instead of growing it off the screen.
    void manyFixesScroll()
    {
        QString text;
        for (int i = 0; i < 40; ++i) {
            text += u"KEY_%1=two words\n"_s.arg(i);
        }
        // The view with one fix is the counterpart: its list stays low and has nothing to scroll.
        QuoteFixesView few(DotEnv::quoteFixes(u"A=b c\n"_s));
        QuoteFixesView many(DotEnv::quoteFixes(text));
        few.show();
        many.show();
        QVERIFY(QTest::qWaitForWindowExposed(&few));
        QVERIFY(QTest::qWaitForWindowExposed(&many));
        const auto* fewList = few.findChild<QScrollArea*>(u"quoteFixList"_s);
        const auto* manyList = many.findChild<QScrollArea*>(u"quoteFixList"_s);
        QCOMPARE(manyList->height(), 220);
        QVERIFY(manyList->verticalScrollBar()->maximum() > 0);
        QVERIFY(fewList->height() < 100);
        QCOMPARE(fewList->verticalScrollBar()->maximum(), 0);
        // Rows scrolled out of sight exist as widgets too.
        QCOMPARE(many.findChildren<QWidget*>(u"quoteFixRow"_s).size(), 40);
    }
};

QTEST_MAIN(QuoteFixesViewTest)
#include "tst_quotefixesview.moc"
