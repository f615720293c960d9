// The detail column on its own: where F6 brings the keyboard in it, whatever it shows, and what
// its buttons ask for. Set QUORVEL_SCREENSHOTS to a folder to keep pictures.
#include "DetailColumn.h"
#include "EnvTextView.h"
#include "Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// What the column shows in a row of the table.
enum class Shown
{
    selectProfilePlaceholder,
    noProjectsPlaceholder,
    editorLikePage,
};

// A stand-in for an editor: a control above the text, as the editor has its toolbar.
QWidget* makeEditorLikePage()
{
    auto* page = new QWidget;
    page->setObjectName(u"editorLikePage"_s);
    auto* layout = new QVBoxLayout(page);
    auto* above = new QLineEdit(page);
    above->setObjectName(u"fieldAboveText"_s);
    layout->addWidget(above);
    auto* text = new EnvTextView(page);
    text->setObjectName(u"envTextView"_s);
    layout->addWidget(text);
    return page;
}

} // namespace

class DetailColumnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takeFocus_data();
    void takeFocus();
    void requests();
};

void DetailColumnTest::takeFocus_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<bool>("envNotice");
    // Where the keyboard was in the column before it went out of it; empty for nowhere.
    QTest::addColumn<QString>("lastIn");
    // The object name of the widget that has the keyboard after; "outside" when it stayed.
    QTest::addColumn<QString>("expected");

    QTest::addRow("placeholder without a button")
        << Shown::selectProfilePlaceholder << false << QString() << u"outside"_s;
    QTest::addRow("placeholder with a button")
        << Shown::noProjectsPlaceholder << false << QString() << u"addProjectPlaceholderButton"_s;
    QTest::addRow("notice over a placeholder")
        << Shown::selectProfilePlaceholder << true << QString() << u"keepEnvButton"_s;
    QTest::addRow("the text before the first control")
        << Shown::editorLikePage << false << QString() << u"envTextView"_s;
    QTest::addRow("the text before the notice")
        << Shown::editorLikePage << true << QString() << u"envTextView"_s;
    QTest::addRow("back to where it was")
        << Shown::editorLikePage << true << u"fieldAboveText"_s << u"fieldAboveText"_s;
    // What took the keyboard last is out of sight now: the column starts afresh.
    QTest::addRow("where it was is gone from sight")
        << Shown::noProjectsPlaceholder << false << u"fieldAboveText"_s
        << u"addProjectPlaceholderButton"_s;
}

void DetailColumnTest::takeFocus()
{
    QFETCH(Shown, shown);
    QFETCH(bool, envNotice);
    QFETCH(QString, lastIn);
    QFETCH(QString, expected);

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    outside->setObjectName(u"outside"_s);
    layout->addWidget(outside);
    auto* column = new DetailColumn(&window);
    layout->addWidget(column, 1);
    QWidget* page = makeEditorLikePage();
    column->addEditor(page);
    column->showEditor(page);
    column->showEnvNotice(envNotice ? std::optional(u"web"_s) : std::nullopt);
    window.resize(700, 500);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    if (!lastIn.isEmpty()) {
        auto* last = column->findChild<QWidget*>(lastIn);
        QVERIFY(last);
        last->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), last);
    }
    outside->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), outside);
    switch (shown) {
    case Shown::selectProfilePlaceholder:
        column->showPlaceholder(false);
        break;
    case Shown::noProjectsPlaceholder:
        column->showPlaceholder(true);
        break;
    case Shown::editorLikePage:
        break;
    }

    column->takeFocus();

    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    saveScreenshot(&window, u"detailColumn-"_s + QString::fromUtf8(QTest::currentDataTag()));
}

void DetailColumnTest::requests()
{
    DetailColumn column;
    column.showEnvNotice(u"web"_s);
    column.showPlaceholder(true);
    column.resize(600, 400);
    column.show();
    QSignalSpy keep(&column, &DetailColumn::keepEnvRequested);
    QSignalSpy addProject(&column, &DetailColumn::addProjectRequested);

    auto* keepButton = column.findChild<QAbstractButton*>(u"keepEnvButton"_s);
    QVERIFY(keepButton);
    QVERIFY(keepButton->isVisible());
    keepButton->click();
    QCOMPARE(keep.size(), 1);
    QCOMPARE(addProject.size(), 0);

    auto* addButton = column.findChild<QAbstractButton*>(u"addProjectPlaceholderButton"_s);
    QVERIFY(addButton);
    QVERIFY(addButton->isVisible());
    addButton->click();
    QCOMPARE(addProject.size(), 1);
    QCOMPARE(keep.size(), 1);

    // Hidden once there is nothing to tell.
    column.showEnvNotice(std::nullopt);
    QVERIFY(!keepButton->isVisible());
}

QTEST_MAIN(DetailColumnTest)
#include "tst_detailcolumn.moc"
