/*
 * Builds the window-modal sheet that compares two profiles, top to bottom in the constructor:
 * header, list or identical panel, footer, with dividers between. The differences arrive already
 * computed and go to a CompareModel, whose rows a CompareRowDelegate paints. Sizes are settled
 * once, while building: the shortened names from the fixed sheet width, the tag column from the
 * possible tag texts, the body's height from one measured row.
 */
#include "CompareView.h"

#include "CompareModel.h"
#include "CompareRowDelegate.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetWidth = 460;
constexpr int headerMargin = Spacing::sheetEdge;
constexpr int headerSpacing = Spacing::regular;
constexpr int arrowSize = 11;
constexpr int bodyMinimumHeight = 140;
constexpr int bodyMaximumHeight = 320;
constexpr int bodyPadding = Spacing::wide;

QLabel* symbolLabel(QStringView symbol, int size, PaletteTone::Colour tone, QWidget* parent)
{
    auto* label = new QLabel(parent);
    PaletteTone::keepSymbol(label, symbol, size, tone);
    return label;
}

QColor identicalTone(const QWidget*)
{
    return InterfaceStyle::green();
}

// Both names share the room the header leaves them; a short one gives its unused part away.
std::pair<int, int> nameWidths(int available, int left, int right)
{
    if (left + right <= available) {
        return {left, right};
    }
    // From here on the two results add up to the available room. With 300 px, widths of 100 and
    // 250 become 100 and 200; 250 and 100 become 200 and 100; two of 200 become 150 each.
    const int half = available / 2;
    if (left <= half) {
        return {left, available - left};
    }
    if (right <= half) {
        return {available - right, right};
    }
    // An odd pixel goes to the right name: 301 px gives 150 and 151.
    return {half, available - half};
}

// Shortened only when too wide: elidedText may shorten a text that fits to the pixel.
QString fitted(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

} // namespace

CompareView::CompareView(const QString& left, const QString& right, const QList<KeyDiff>& diffs,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"compareView"_s);
    setWindowTitle(tr("Compare"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    // No margins here, so the dividers reach both edges; the parts bring their own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header(left, right, int(diffs.size())));
    layout->addWidget(divider());
    // body() measures its first row, so it is meant for a list with at least one difference.
    layout->addWidget(diffs.isEmpty() ? identicalPanel() : body(left, right, diffs));
    layout->addWidget(divider());
    layout->addLayout(footer());
}

QLayout* CompareView::header(const QString& left, const QString& right, int count)
{
    const QFont nameFont = InterfaceStyle::font(14, QFont::DemiBold);
    const QString summary = count == 0 ? tr("Identical") : tr("%1 different").arg(count);
    // Made before the names, because its width is taken from the room they share.
    QLabel* summaryLabel = PaletteTone::label(summary, InterfaceStyle::font(11, QFont::Medium),
                                              InterfaceStyle::secondary, this);
    summaryLabel->setObjectName(u"compareSummary"_s);

    // The sheet's width is fixed, so the names are shortened once, here.
    const QFontMetrics metrics(nameFont);
    const int available = sheetWidth - 2 * headerMargin - 4 * headerSpacing - arrowSize -
                          summaryLabel->sizeHint().width();
    const auto [leftWidth, rightWidth] =
        nameWidths(available, metrics.horizontalAdvance(left), metrics.horizontalAdvance(right));
    QLabel* leftLabel = PaletteTone::label(fitted(metrics, left, leftWidth), nameFont,
                                           InterfaceStyle::primary, this);
    leftLabel->setObjectName(u"compareLeft"_s);
    QLabel* rightLabel = PaletteTone::label(fitted(metrics, right, rightWidth), nameFont,
                                            InterfaceStyle::primary, this);
    rightLabel->setObjectName(u"compareRight"_s);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(headerMargin, Spacing::sheetTop, headerMargin, Spacing::wide);
    layout->setSpacing(headerSpacing);
    layout->addWidget(leftLabel, 0, Qt::AlignVCenter);
    layout->addWidget(
        symbolLabel(u"arrow.left.arrow.right", arrowSize, InterfaceStyle::secondary, this), 0,
        Qt::AlignVCenter);
    layout->addWidget(rightLabel, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(summaryLabel, 0, Qt::AlignVCenter);
    return layout;
}

// A view over a model, so that only the rows in sight are made and painted: a sheet of ten
// thousand keys then costs what a sheet of twenty does.
QWidget* CompareView::body(const QString& left, const QString& right, const QList<KeyDiff>& diffs)
{
    // setModel() and setItemDelegate() do not take ownership, so both objects get the sheet as
    // parent. The tree itself gets its parent from the layout below.
    auto* model = new CompareModel(left, right, diffs, this);
    auto* delegate = new CompareRowDelegate(this);
    auto* list = new QTreeView;
    list->setObjectName(u"compareBody"_s);
    // Has to come before the header is set up: its sections exist once the model has given the
    // columns.
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    // The list takes the sheet's own ground, the colour the delegate measures the tag ink against.
    list->viewport()->setBackgroundRole(QPalette::Window);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // The delegate starts the row's ground at the key cell's left edge, so an indentation would
    // leave a strip bare.
    list->setIndentation(0);
    // Holds because keys share one font and tags another: the view measures one row and takes that
    // height for the rest, instead of asking for thousands.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    // Selecting whole rows marks the key's cell even after a click on the tag, and that cell draws
    // the highlight for both.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The tag column is as wide as the widest tag this sheet can show, so no row is measured.
    int tagWidth = 0;
    for (const QString& text : model->tagTexts()) {
        tagWidth = std::max(tagWidth, CompareRowDelegate::tagColumnWidth(text));
    }
    QHeaderView* header = list->header();
    // Otherwise the last section would take the spare width, in place of the key column.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(CompareModel::keyColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(CompareModel::tagColumn, QHeaderView::Fixed);
    header->resizeSection(CompareModel::tagColumn, tagWidth);

    // An empty style option is enough, since sizeHint() ignores it.
    const int rowHeight = delegate->sizeHint(QStyleOptionViewItem(), model->index(0, 0)).height();
    // Counted in 64 bits, as rows times height can pass the range of int. With 33 px rows and 12
    // px of padding, 3 rows need 99 + 24 = 123 px and get 140, 6 rows get their 222, and 10 rows
    // need 354, get 320 and scroll.
    const qint64 content = qint64(rowHeight) * diffs.size() + 2 * bodyPadding;
    // A scroll view's own margins belong to its frame, so the padding is a surrounding widget's.
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(bodyPadding, bodyPadding, bodyPadding, bodyPadding);
    layout->addWidget(list);
    body->setFixedHeight(
        int(qBound(qint64(bodyMinimumHeight), content, qint64(bodyMaximumHeight))));
    return body;
}

QWidget* CompareView::identicalPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(u"identicalPanel"_s);
    panel->setMinimumHeight(bodyMinimumHeight);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(Spacing::regular);
    // This stretch and the one below share the spare height equally and keep symbol and words in
    // the middle.
    layout->addStretch(1);
    layout->addWidget(symbolLabel(u"checkmark.circle.fill", 26, identicalTone, panel), 0,
                      Qt::AlignHCenter);
    QLabel* text =
        PaletteTone::label(tr("Same keys, same values"), InterfaceStyle::font(13, QFont::Medium),
                           InterfaceStyle::primary, panel);
    text->setObjectName(u"identicalText"_s);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

QLayout* CompareView::footer()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(Spacing::sheetEdge, Spacing::wide, Spacing::sheetEdge,
                               Spacing::wide);
    layout->setSpacing(Spacing::close);
    layout->addWidget(symbolLabel(u"eye.slash", 11, InterfaceStyle::secondary, this), 0,
                      Qt::AlignVCenter);
    QLabel* note = PaletteTone::label(tr("Values are never shown"), InterfaceStyle::font(11),
                                      InterfaceStyle::secondary, this);
    note->setObjectName(u"compareNote"_s);
    layout->addWidget(note, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(u"doneButton"_s);
    // Return presses the default button, so it closes the sheet from the start.
    done->setDefault(true);
    // The sheet opens on its button: no row looks chosen until the user moves into the list.
    done->setFocus();
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignVCenter);
    return layout;
}

QWidget* CompareView::divider()
{
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own accord; without this the palette colour
    // below would not show.
    line->setAutoFillBackground(true);
    // The platform's separator colour, at 60 %.
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window,
                     InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.15 * 0.6));
    line->setPalette(palette);
    return line;
}
