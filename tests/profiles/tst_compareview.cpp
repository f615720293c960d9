// The compare sheet built from real differences of two dotenv texts: its summary, one row per
// key with the tag of its kind, and never a value. The capsule and dot styles are checked here
// by their pixels. Set QUORVEL_SCREENSHOTS to a folder to keep pictures of the states checked.
#include "CompareModel.h"
#include "CompareView.h"
#include "DotEnv.h"
#include "DotLabelStyle.h"
#include "InterfaceStyle.h"
#include "Screenshot.h"
#include "Tag.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every text a model gives its view to show, to tell, or to read out.
QStringList modelTexts(const QAbstractItemModel& model)
{
    // toString() on a cell that has nothing for a role gives an empty string, so the result holds
    // many empty entries. showsNoValue allows for them.
    const QList<int> roles{Qt::DisplayRole,
                           Qt::EditRole,
                           Qt::ToolTipRole,
                           Qt::StatusTipRole,
                           Qt::WhatsThisRole,
                           Qt::AccessibleTextRole,
                           Qt::AccessibleDescriptionRole};
    QStringList texts;
    // rowCount() and index() are called without a parent, so the walk covers a flat table and does
    // not go into child items.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            for (int role : roles) {
                texts << model.index(row, column).data(role).toString();
            }
        }
    }
    return texts;
}

// Every name and description that a screen reader finds under the interface.
QStringList accessibleTexts(QAccessibleInterface* item)
{
    QStringList texts{item->text(QAccessible::Name), item->text(QAccessible::Description)};
    for (int i = 0; i < item->childCount(); ++i) {
        // child() may return null for an index below childCount(), so the pointer is tested before
        // the walk goes one level down.
        if (QAccessibleInterface* child = item->child(i)) {
            texts << accessibleTexts(child);
        }
    }
    return texts;
}

// Every text the sheet puts in front of a person.
QStringList shownTexts(const QWidget& view)
{
    QStringList texts{view.windowTitle()};
    // findChildren goes through all levels and takes hidden widgets too, so a text need not be
    // visible at the moment to be collected.
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        texts << label->text() << label->toolTip();
    }
    for (const QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    // Labels and buttons come round again here as plain widgets. The repeated entries do no harm,
    // since the list is searched and never counted.
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        texts << widget->accessibleName() << widget->toolTip();
    }
    for (const QAbstractItemView* list : view.findChildren<QAbstractItemView*>()) {
        texts << modelTexts(*list->model());
    }
    // Qt takes a non-const object here, hence the cast; the walk only reads. It starts at the
    // sheet itself, so the window's own accessible name and description are collected as well. Qt
    // keeps ownership of the interface.
    texts << accessibleTexts(QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&view)));
    return texts;
}

// Gives null when the sheet holds no list, which showsKeysByKind expects for two texts without
// differences. A caller that has not ruled this out must test the pointer.
const QAbstractItemView* rowList(const QWidget& view)
{
    return view.findChild<QAbstractItemView*>(u"compareBody"_s);
}

// Compares channel by channel and ignores alpha. The tolerance leaves room for rounding when
// colours are blended in 8 bits: with the default of 6, a red of 200 matches 206 but not 207.
bool sameColour(QRgb a, const QColor& b, int tolerance = 6)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Lays a translucent colour on one taken as opaque and gives an opaque result. With a top alpha of
// 0.14, a channel of 1.0 over 0.5 becomes 0.14 + 0.43 = 0.57. The alpha of the lower colour is not
// used.
QColor over(const QColor& top, const QColor& bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace

// Each test builds its own sheet or window on the stack, so the tests share no widgets and may run
// alone or in any order. A slot whose name ends in _data fills the table that QTest feeds, row by
// row, to the slot of the same name without the ending.
class CompareViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first text belongs to the profile named local and the second to staging, as
    // showsKeysByKind passes them. The expected "Only in" tags depend on that order.
    void showsKeysByKind_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("tags");

        // Neither the order of the lines nor a comment line counts as a difference, so no key is
        // listed.
        QTest::addRow("same keys, same values in another order")
            << u"A=1\nB=2\n"_s << u"B=2\n# note\nA=1\n"_s << u"Identical"_s << QStringList{}
            << QStringList{};
        QTest::addRow("key only in the edited profile")
            << u"A=1\nB=2\n"_s << u"A=1\n"_s << u"1 different"_s << QStringList{u"B"_s}
            << QStringList{u"Only in local"_s};
        QTest::addRow("key only in the other profile")
            << u"A=1\n"_s << u"A=1\nZ=9\n"_s << u"1 different"_s << QStringList{u"Z"_s}
            << QStringList{u"Only in staging"_s};
        QTest::addRow("key with different values")
            << u"A=1\n"_s << u"A=2\n"_s << u"1 different"_s << QStringList{u"A"_s}
            << QStringList{u"Different value"_s};
        // DB_URL has the value x in both texts and drops out. API changes from 1 to 2, ONLY_HERE
        // is missing on the right and Z_NEW on the left, which makes 3. The edited text has DB_URL
        // before API, so the expected order comes from sorting by key and not from the text.
        QTest::addRow("every kind, in key order")
            << u"DB_URL=x\nAPI=1\nONLY_HERE=1\n"_s << u"API=2\nDB_URL=x\nZ_NEW=1\n"_s
            << u"3 different"_s << QStringList{u"API"_s, u"ONLY_HERE"_s, u"Z_NEW"_s}
            << QStringList{u"Different value"_s, u"Only in local"_s, u"Only in staging"_s};
    }

    void showsKeysByKind()
    {
        QFETCH(QString, edited);
        QFETCH(QString, other);
        QFETCH(QString, summary);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, tags);

        // The names and the texts must stand in the same order, left before right. Swapping one
        // pair alone would put the wrong profile name in the "Only in" tags.
        CompareView view(u"local"_s, u"staging"_s, DotEnv::diff(edited, other));
        view.show();
        // The row positions read further down need a sheet that has been laid out, so the test
        // waits until the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.findChild<QLabel*>(u"compareSummary"_s)->text(), summary);
        QCOMPARE(view.findChild<QLabel*>(u"compareLeft"_s)->text(), u"local"_s);
        QCOMPARE(view.findChild<QLabel*>(u"compareRight"_s)->text(), u"staging"_s);

        QStringList shownKeys;
        QStringList shownTags;
        const QAbstractItemView* list = rowList(view);
        // The list exists exactly when there is a difference to show. A failed QCOMPARE leaves the
        // function, so the code below can rely on this.
        QCOMPARE(list != nullptr, !keys.isEmpty());
        const int rows = list ? list->model()->rowCount() : 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex key = list->model()->index(row, CompareModel::keyColumn);
            // Selectable as text: the key opens whole in a read-only field.
            QVERIFY(key.flags() & Qt::ItemIsSelectable);
            // An item view opens no editor on a cell without this flag. That the key cannot be
            // changed is therefore up to the field, which keyOpensReadOnly checks.
            QVERIFY(key.flags() & Qt::ItemIsEditable);
            shownKeys << key.data().toString();
            const QModelIndex tag = list->model()->index(row, CompareModel::tagColumn);
            shownTags << tag.data().toString();
            // Blue marks a key that both profiles have with different values; orange marks a key
            // that one of them lacks.
            const QColor tint = tag.data().toString() == u"Different value"
                                    ? InterfaceStyle::blue()
                                    : InterfaceStyle::orange();
            // The colour travels through the model in a role of its own, so it can be checked here
            // without looking at pixels.
            QCOMPARE(tag.data(CompareModel::tintRole).value<QColor>(), tint);
        }
        // Rows are laid out in list order, so their order on screen is their y order.
        for (int row = 1; row < rows; ++row) {
            // Compares each row with the one above it, starting at row 1. With no rows or a single
            // one the loop has nothing to do.
            QVERIFY(list->visualRect(list->model()->index(row - 1, 0)).y() <
                    list->visualRect(list->model()->index(row, 0)).y());
        }
        // Comparing whole lists also catches a missing or surplus row, because lists of different
        // length are unequal.
        QCOMPARE(shownKeys, keys);
        QCOMPARE(shownTags, tags);

        auto* identical = view.findChild<QWidget*>(u"identicalPanel"_s);
        // Together with the check on the list above, this says that the sheet has either the list
        // or this panel, never both and never neither.
        QCOMPARE(identical != nullptr, keys.isEmpty());
        if (identical) {
            QVERIFY(identical->isVisible());
            QCOMPARE(view.findChild<QLabel*>(u"identicalText"_s)->text(),
                     u"Same keys, same values"_s);
        }
        // The width is the same for every row of the table, with or without a list.
        // longNamesStayInside expects it for very long names too.
        QCOMPARE(view.width(), 460);
        // The row's name becomes part of the picture's name with hyphens for spaces, such as
        // "compare-every-kind,-in-key-order".
        saveScreenshot(&view, u"compare-"_s +
                                  QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // The sheet is built from the two texts' differences, and still shows only keys and names.
    void showsNoValue()
    {
        // The two texts hold five keys between them. SECRET changes, OLD is only on the left and
        // NEW only on the right, which gives the "3 different" allowed below. TOKEN differs in its
        // quotes but not in its value, and SAME is equal, so neither may appear as a row.
        const QString edited = u"SECRET=hunter2-edited\nTOKEN=\"quoted token\"\nSAME=shared-value\n"
                               "OLD=retired-value\n"_s;
        const QString other = u"SECRET=hunter2-other\nTOKEN='quoted token'\nSAME=shared-value\n"
                              "NEW=fresh-value\n"_s;
        CompareView view(u"local"_s, u"production"_s, DotEnv::diff(edited, other));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // "hunter2" is the part that both SECRET values share, so this one entry finds either of
        // them.
        const QStringList values{u"hunter2"_s, u"quoted token"_s, u"shared-value"_s,
                                 u"retired-value"_s, u"fresh-value"_s};
        const QStringList texts = shownTexts(view);
        // The search is for a part of the text, so a value inside a longer tooltip or description
        // is found too.
        for (const QString& text : texts) {
            for (const QString& value : values) {
                QVERIFY2(!text.contains(value), qPrintable(text));
            }
        }
        // Positively: nothing but the keys, the two names and the sheet's own words.
        const QStringList allowed{QString(),
                                  u"Compare"_s,
                                  u"local"_s,
                                  u"production"_s,
                                  u"3 different"_s,
                                  u"NEW"_s,
                                  u"OLD"_s,
                                  u"SECRET"_s,
                                  u"Only in local"_s,
                                  u"Only in production"_s,
                                  u"Different value"_s,
                                  u"Values are never shown"_s,
                                  u"Done"_s};
        // Here the whole text must match. TOKEN and SAME are not in the allowed list, so a row for
        // an equal key fails as well. Any new wording on the sheet has to be added to that list.
        for (const QString& text : texts) {
            QVERIFY2(allowed.contains(text), qPrintable(text));
        }
        // Both loops would pass on an empty list of texts. This shows that the collecting really
        // reached the rows.
        QVERIFY(texts.contains(u"SECRET"_s));
        saveScreenshot(&view, u"compare-sheet"_s);
    }

    // inList is tested first in doneAccepts, so byReturn makes no difference in the last row.
    void doneAccepts_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<bool>("inList");
        QTest::addRow("Done clicked") << false << false;
        QTest::addRow("Return pressed") << true << false;
        QTest::addRow("Return pressed in the key list") << true << true;
    }

    void doneAccepts()
    {
        QFETCH(bool, byReturn);
        QFETCH(bool, inList);
        CompareView view(u"a"_s, u"b"_s, {{u"K"_s, KeyDiff::Change::changed}});
        // The spy records from the moment it is made, so it has to exist before the sheet is
        // closed.
        QSignalSpy finished(&view, &QDialog::finished);
        // open() returns at once, where exec() would hold the test until someone closed the sheet.
        view.open();
        QVERIFY(view.isVisible());
        auto* list = view.findChild<QAbstractItemView*>(u"compareBody"_s);
        if (inList) {
            // The list gets the key before the dialog does, and its current cell is an editable
            // one. Return must still close the sheet from there.
            list->setFocus();
            list->setCurrentIndex(list->model()->index(0, CompareModel::keyColumn));
            QTest::keyClick(list, Qt::Key_Return);
        } else if (byReturn) {
            QTest::keyClick(&view, Qt::Key_Return);
        } else {
            QTest::mouseClick(view.findChild<QAbstractButton*>(u"doneButton"_s), Qt::LeftButton);
        }
        // The sheet must finish once, not twice, whichever way it was closed. The signal carries
        // the result code, which tells accepting from cancelling.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(!view.isVisible());
    }

    // The key is selectable as text: it opens whole in a field that selects it and cannot change
    // it, and the key of the current row is copied as it stands.
    void keyOpensReadOnly_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addRow("double click") << false;
        QTest::addRow("edit key") << true;
    }

    void keyOpensReadOnly()
    {
        QFETCH(bool, byKey);
        // The test works on the second of two rows, so a field that always opened on the first key
        // would be noticed.
        const QList<KeyDiff> diffs{{u"API_TOKEN"_s, KeyDiff::Change::changed},
                                   {u"DB_URL"_s, KeyDiff::Change::onlyLeft}};
        CompareView view(u"local"_s, u"staging"_s, diffs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* list = view.findChild<QAbstractItemView*>(u"compareBody"_s);
        const QModelIndex second = list->model()->index(1, CompareModel::keyColumn);
        // visualRect() counts from the viewport's corner, not the list's, which is why the mouse
        // events below go to the viewport.
        const QPoint centre = list->visualRect(second).center();
        if (byKey) {
            list->setFocus();
            list->setCurrentIndex(second);
            QTest::keyClick(list, Qt::Key_F2);
        } else {
            // An item view edits on a double click when the same cell was pressed before, so a
            // plain click at the same point goes first.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        }
        // The view makes its editor when editing starts, so the field is looked up after the click
        // or key, not before.
        auto* field = list->findChild<QLineEdit*>(u"compareKeyText"_s);
        QVERIFY(field);
        // Lets events run and tries again until the field is visible or the time is up.
        QTRY_VERIFY(field->isVisible());
        QVERIFY(field->isReadOnly());
        QCOMPARE(field->text(), u"DB_URL"_s);
        QCOMPARE(field->selectedText(), u"DB_URL"_s);
        // The whole key is selected at this point, so a field that took typing would now read "X"
        // instead of "DB_URL".
        QTest::keyClicks(field, u"X"_s);
        QCOMPARE(field->text(), u"DB_URL"_s);
        QCOMPARE(second.data().toString(), u"DB_URL"_s);
        saveScreenshot(&view, u"compare-key-selected-by-"_s + (byKey ? u"key"_s : u"click"_s));
    }

    void currentKeyCopied()
    {
        const QList<KeyDiff> diffs{{u"API_TOKEN"_s, KeyDiff::Change::changed},
                                   {u"DB_URL"_s, KeyDiff::Change::onlyRight}};
        CompareView view(u"local"_s, u"staging"_s, diffs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* list = view.findChild<QAbstractItemView*>(u"compareBody"_s);
        // The sheet opens on its button with no row chosen; the Tab key leads into the list.
        QCOMPARE(QApplication::focusWidget(), view.findChild<QAbstractButton*>(u"doneButton"_s));
        // With nothing selected at the start, the current row found after Tab must come from the
        // list taking the focus.
        QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);
        // Moving on to the second row makes the copied text tell the current key from the first
        // one.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        // A DB_URL left on the clipboard by something else would let the check pass without any
        // copying. Clearing it rules that out.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"DB_URL"_s);
    }

    // A screen reader finds every row by its key and its kind of difference.
    void rowsReadOut()
    {
        const QList<KeyDiff> diffs{{u"API"_s, KeyDiff::Change::changed},
                                   {u"ONLY_HERE"_s, KeyDiff::Change::onlyLeft},
                                   {u"Z_NEW"_s, KeyDiff::Change::onlyRight}};
        CompareView view(u"local"_s, u"staging"_s, diffs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* list = view.findChild<QAbstractItemView*>(u"compareBody"_s);
        // Qt owns the interface and those of the cells, so nothing here is deleted.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
        QVERIFY(table);
        // Gives null for an interface that does not present itself as a table, and the cells could
        // then not be reached by row and column.
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 3);
        QCOMPARE(cells->columnCount(), 2);
        const QStringList keys{u"API"_s, u"ONLY_HERE"_s, u"Z_NEW"_s};
        const QStringList tags{u"Different value"_s, u"Only in local"_s, u"Only in staging"_s};
        for (int row = 0; row < 3; ++row) {
            QAccessibleInterface* key = cells->cellAt(row, CompareModel::keyColumn);
            QAccessibleInterface* tag = cells->cellAt(row, CompareModel::tagColumn);
            QVERIFY(key && tag);
            QCOMPARE(key->text(QAccessible::Name), keys[row]);
            QCOMPARE(tag->text(QAccessible::Name), tags[row]);
        }
    }

    // A sheet of ten thousand keys makes no widget per key, and its last key scrolls into sight.
    void manyKeysMakeRowsInSight()
    {
        QList<KeyDiff> diffs;
        // The numbers run from 0 to 10380, padded to five digits, so the order of the names is
        // also the order of the numbers: KEY_00009 comes before KEY_00010.
        for (int i = 0; i < 10381; ++i) {
            diffs.append(KeyDiff{u"KEY_%1"_s.arg(i, 5, 10, QChar(u'0')), KeyDiff::Change::changed});
        }
        CompareView view(u"local"_s, u"staging"_s, diffs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.findChild<QLabel*>(u"compareSummary"_s)->text(), u"10381 different"_s);
        // Even one widget per row would bring the count above 10,000, so the limit need not be
        // exact and leaves room for changes to the sheet's fixed parts.
        QVERIFY(view.findChildren<QWidget*>().size() < 100);
        QCOMPARE(view.height(), view.sizeHint().height());

        auto* list = view.findChild<QAbstractItemView*>(u"compareBody"_s);
        // The part around the list stays at this height however many rows there are; the rows
        // beyond it are reached by scrolling.
        QCOMPARE(list->parentWidget()->height(), 320);
        const QModelIndex last = list->model()->index(10380, CompareModel::keyColumn);
        // The last row must be out of sight first, or finding it in sight after the End key would
        // prove nothing.
        QVERIFY(!list->viewport()->rect().intersects(list->visualRect(last)));
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, CompareModel::keyColumn));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 10380);
        // The point lies 2 pixels above the lower edge of the viewport, so the last row has to
        // reach down to the bottom and not merely be the current one.
        QCOMPARE(list->indexAt(QPoint(20, list->viewport()->height() - 2)).row(), 10380);
        QCOMPARE(last.data().toString(), u"KEY_10380"_s);
        saveScreenshot(&view, u"compare-many-keys-at-the-end"_s);
    }

    // Long profile names and keys are shortened or clipped inside the sheet; nothing is pushed
    // off its right edge.
    void longNamesStayInside()
    {
        // The names have 129 and 130 characters and different heads and tails, so the checks below
        // can tell which part was cut away.
        const QString left = u"left-"_s + QString(120, u'l') + u"-end"_s;
        const QString right = u"right-"_s + QString(120, u'r') + u"-end"_s;
        const QString key = u"KEY_"_s + QString(200, u'K');
        CompareView view(left, right, {{key, KeyDiff::Change::onlyRight}});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.width(), 460);
        const QStringList names{u"compareLeft"_s, u"compareRight"_s, u"compareSummary"_s};
        for (const QString& name : names) {
            const auto* label = view.findChild<QLabel*>(name);
            // A label's position counts from its parent. Mapping it to the sheet makes the three
            // labels comparable with the sheet's width.
            const QRect area(label->mapTo(&view, QPoint()), label->size());
            // With a width of 460 the right edge has to stay below 440, which keeps a margin free
            // beside the label.
            QVERIFY2(area.right() < view.width() - 20, qPrintable(name));
            // A label can lie inside the sheet while its text runs past it and is cut off.
            // Measuring the text shows that it was shortened to fit.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(name));
        }
        // Head and tail are both kept and the dots stand between them, so names that differ only
        // at the end can still be told apart.
        const auto* leftLabel = view.findChild<QLabel*>(u"compareLeft"_s);
        QVERIFY(leftLabel->text().startsWith(u"left-"));
        QVERIFY(leftLabel->text().endsWith(u"-end"));
        QVERIFY(leftLabel->text().contains(u'…'));

        const QAbstractItemView* list = rowList(view);
        const QModelIndex tag = list->model()->index(0, CompareModel::tagColumn);
        QVERIFY(tag.data().toString().startsWith(u"Only in right-"));
        const QRect tagArea = list->visualRect(tag);
        // The tag's text may be long in the model, so what counts here is the area of its cell,
        // mapped from the viewport to the sheet.
        QVERIFY(QRect(list->viewport()->mapTo(&view, tagArea.topLeft()), tagArea.size()).right() <
                view.width());
        // The key keeps its whole text for selecting and copying, whatever is visible.
        QCOMPARE(list->model()->index(0, CompareModel::keyColumn).data().toString(), key);
        saveScreenshot(&view, u"compare-long-names"_s);
    }

    void tagCapsule()
    {
        QWidget window;
        // The window is the parent and deletes the tag at the end of the test.
        auto* tag =
            new Tag(u"Only in staging"_s, u"minus.circle", InterfaceStyle::orange(), &window);
        window.resize(300, 60);
        window.show();
        tag->move(10, 10);
        const QImage image = tag->grab().toImage();
        // The colour under the capsule is read from the palette and not written down, so the check
        // holds in a light and in a dark theme.
        const QColor background = window.palette().color(QPalette::Window);
        // Inside the capsule's straight part, above the text: the tint at 14 % on the window.
        const QRgb fill = image.pixel(image.width() / 2, 1);
        QVERIFY(sameColour(
            fill, over(InterfaceStyle::withOpacity(InterfaceStyle::orange(), 0.14), background)));
        // The rounded ends leave the corners to the window.
        QVERIFY(!sameColour(
            image.pixel(0, 0),
            over(InterfaceStyle::withOpacity(InterfaceStyle::orange(), 0.14), background)));
        QCOMPARE(tag->findChild<QLabel*>(u"tagText"_s)->font().pointSizeF(),
                 InterfaceStyle::font(11).pointSizeF());
        // The padding alone is 8, as tagWithoutSymbol shows. A symbol in front can push the text
        // further right, so this is a lower limit.
        QCOMPARE(tag->findChild<QLabel*>(u"tagText"_s)->mapTo(tag, QPoint()).x() >= 8, true);
        // The height follows the text plus 6 pixels in all, so a larger font makes a taller
        // capsule.
        QCOMPARE(tag->height(), tag->findChild<QLabel*>(u"tagText"_s)->height() + 6);
    }

    // A symbol the icon table does not know leaves the text where the padding puts it.
    void tagWithoutSymbol()
    {
        QWidget window;
        auto* tag = new Tag(u"Protected"_s, u"no.such.symbol", InterfaceStyle::blue(), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Exactly 8, so the unknown symbol leaves no gap where a picture would have been.
        QCOMPARE(tag->findChild<QLabel*>(u"tagText"_s)->mapTo(tag, QPoint()).x(), 8);
        QCOMPARE(tag->text(), u"Protected"_s);
    }

    void dotLabel()
    {
        QWidget window;
        auto* label = new DotLabelStyle(u"Unsaved changes"_s, &window);
        window.resize(200, 40);
        window.show();
        QCOMPARE(label->title(), u"Unsaved changes"_s);
        const QImage image = label->grab().toImage();
        // The dot takes the first 6 pixels, as the title's position below implies, so x = 3 at
        // half height is its middle, away from the soft edge.
        QVERIFY(sameColour(image.pixel(3, label->height() / 2), InterfaceStyle::orange()));
        // Looked up without a name, so this takes the first label it finds. A second label inside
        // the widget would call for a name here.
        const auto* title = label->findChild<QLabel*>();
        // 6 for the dot and 5 for the gap put the title at x = 11.
        QCOMPARE(title->mapTo(label, QPoint()).x(), 6 + 5);
        QCOMPARE(title->font().pointSizeF(), InterfaceStyle::font(11).pointSizeF());
    }
};

// Makes the QApplication that widgets need and runs the slots. The include after it brings in the
// code moc generates, needed here because the class is declared in a source file and not in a
// header.
QTEST_MAIN(CompareViewTest)
#include "tst_compareview.moc"
