/*
 * Builds a fixed-width dialog from a list of key differences and paints the backgrounds of its
 * rows. The constructor does all the building, top to bottom: header, line, body or identical
 * panel, line, footer. Nothing is kept in members, so the two names and the list are only needed
 * while it runs. Each difference becomes one row widget inside a scroll area, and an empty list
 * gives a centred message instead. Every row has the dialog as its event filter, which is how the
 * rounded background gets drawn without a widget class of its own.
 */
#include "CompareView.h"

#include "FreedMemory.h"
#include "InterfaceStyle.h"
#include "Tag.h"
#include "Tone.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetWidth = 460;
// Taken off the sheet's width in the header's sum as well as set on its layout, like the spacing
// and the arrow size below. A layout changed without these constants would make the names too wide
// or cut them too early.
constexpr int headerMargin = 20;
constexpr int headerSpacing = 8;
constexpr int arrowSize = 11;
// Shared by the list and the identical panel, so a sheet with one row is no shorter than a sheet
// with none.
constexpr int bodyMinimumHeight = 140;
constexpr int bodyMaximumHeight = 320;
constexpr int rowRadius = 7;
// A profile name inside a tag gets at most this much, so the key keeps room beside it.
constexpr int tagNameWidth = 170;

QLabel* symbolLabel(QStringView symbol, int size, Tone::Colour tone, QWidget* parent)
{
    auto* label = new QLabel(parent);
    Tone::keepSymbol(label, symbol, size, tone);
    return label;
}

// Takes a widget only to fit the shape of a tone function; this green does not depend on it.
QColor identicalTone(const QWidget*)
{
    return InterfaceStyle::green();
}

QFont monospaced(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

// Both names share the room the header leaves them; a short one gives its unused part away.
std::pair<int, int> nameWidths(int available, int left, int right)
{
    // The widths are what the names need in full. With 300 available, 120 and 150 are returned
    // unchanged.
    if (left + right <= available)
        return {left, right};
    // From here the names do not both fit, so the two results add up to exactly the available
    // width. With 300 available, 100 and 400 give 100 and 200, while 200 and 400 give 150 each. An
    // odd pixel goes to the right name.
    const int half = available / 2;
    if (left <= half)
        return {left, available - left};
    if (right <= half)
        return {available - right, right};
    return {half, available - half};
}

// Shortened only when too wide: elidedText may shorten a text that fits to the pixel.
QString fitted(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Cutting in the middle keeps both ends, so names that differ only in a prefix or a suffix can
    // still be told apart.
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

struct TagLook
{
    QString text;
    QStringView symbol;
    QColor tint;
};

TagLook tagLook(const QString& left, const QString& right, KeyDiff::Change change)
{
    // The limit on the name is measured in this font, and "Only in " comes on top of it.
    const QFontMetrics metrics(InterfaceStyle::font(11, QFont::DemiBold));
    const auto onlyIn = [&](const QString& name) {
        return u"Only in "_s + fitted(metrics, name, tagNameWidth);
    };
    // There is no default case, so a compiler that checks switches can point out a kind of change
    // added later. Until it gets a case, it would be shown as a different value.
    switch (change) {
    case KeyDiff::Change::onlyLeft:
        return {onlyIn(left), u"minus.circle", InterfaceStyle::orange()};
    case KeyDiff::Change::onlyRight:
        return {onlyIn(right), u"plus.circle", InterfaceStyle::orange()};
    case KeyDiff::Change::changed:
        break;
    }
    return {u"Different value"_s, u"equal.circle", InterfaceStyle::blue()};
}

} // namespace

CompareView::CompareView(const QString& left, const QString& right, const QList<KeyDiff>& diffs,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"compareView"_s);
    setWindowTitle(u"Compare"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    // A sheet of many keys takes hundreds of megabytes; destroyed() comes before its rows go.
    connect(this, &QObject::destroyed, QCoreApplication::instance(), &returnFreedMemoryLater);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header(left, right, int(diffs.size())));
    layout->addWidget(divider());
    // The header's "Identical" depends on the same list being empty, so the summary and the panel
    // agree.
    layout->addWidget(diffs.isEmpty() ? identicalPanel() : body(left, right, diffs));
    layout->addWidget(divider());
    layout->addLayout(footer());
}

QLayout* CompareView::header(const QString& left, const QString& right, int count)
{
    const QFont nameFont = InterfaceStyle::font(14, QFont::DemiBold);
    const QString summary = count == 0 ? u"Identical"_s : QString::number(count) + u" different"_s;
    // Made before the names, because its width is part of what they have to leave free.
    QLabel* summaryLabel = Tone::label(summary, InterfaceStyle::font(11, QFont::Medium),
                                       InterfaceStyle::secondary, this);
    summaryLabel->setObjectName(u"compareSummary"_s);

    // The sheet's width is fixed, so the names are shortened once, here.
    const QFontMetrics metrics(nameFont);
    // The margins, gaps and arrow leave 460 - 40 - 32 - 11 = 377 pixels, and the summary's own
    // width comes off that.
    const int available = sheetWidth - 2 * headerMargin - 4 * headerSpacing - arrowSize -
                          summaryLabel->sizeHint().width();
    const auto [leftWidth, rightWidth] =
        nameWidths(available, metrics.horizontalAdvance(left), metrics.horizontalAdvance(right));
    QLabel* leftLabel =
        Tone::label(fitted(metrics, left, leftWidth), nameFont, InterfaceStyle::primary, this);
    leftLabel->setObjectName(u"compareLeft"_s);
    QLabel* rightLabel =
        Tone::label(fitted(metrics, right, rightWidth), nameFont, InterfaceStyle::primary, this);
    rightLabel->setObjectName(u"compareRight"_s);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(headerMargin, 18, headerMargin, 12);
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

QWidget* CompareView::body(const QString& left, const QString& right, const QList<KeyDiff>& diffs)
{
    // Created without a parent: the scroll area takes ownership in setWidget. The layout is set
    // and filled before that call, and the height below is computed from the finished rows.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(2);
    for (const KeyDiff& diff : diffs)
        rows->addWidget(row(left, right, diff));
    // Takes up the spare height when the rows need less than the minimum, so they stay together at
    // the top.
    rows->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"compareBody"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's width. Without this a long key could widen the rows past
    // the edge, where no horizontal scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // Rows that need 60 pixels get 140, and rows that need 900 get 320 and scroll.
    scroll->setFixedHeight(
        qBound(bodyMinimumHeight, content->sizeHint().height(), bodyMaximumHeight));
    return scroll;
}

QWidget* CompareView::identicalPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(u"identicalPanel"_s);
    panel->setMinimumHeight(bodyMinimumHeight);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(symbolLabel(u"checkmark.circle.fill", 26, identicalTone, panel), 0,
                      Qt::AlignHCenter);
    QLabel* text = Tone::label(u"Same keys, same values"_s, InterfaceStyle::font(13, QFont::Medium),
                               InterfaceStyle::primary, panel);
    text->setObjectName(u"identicalText"_s);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

QWidget* CompareView::row(const QString& left, const QString& right, const KeyDiff& diff)
{
    // Has no parent yet; adding it to the body's layout gives it to the content widget.
    auto* row = new QWidget;
    row->setObjectName(u"compareRow"_s);
    // Without the filter the row would have no background, since a plain widget draws none itself.
    row->installEventFilter(this);

    QLabel* key = Tone::label(diff.key, monospaced(12), InterfaceStyle::primary, row);
    key->setObjectName(u"compareKey"_s);
    key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long key is clipped rather than pushing the tag off the sheet; selecting it still
    // copies it whole.
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    const TagLook look = tagLook(left, right, diff.change);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(8);
    layout->addWidget(key, 1, Qt::AlignVCenter);
    layout->addWidget(new Tag(look.text, look.symbol, look.tint, row), 0, Qt::AlignVCenter);
    return row;
}

QLayout* CompareView::footer()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(6);
    layout->addWidget(symbolLabel(u"eye.slash", 11, InterfaceStyle::secondary, this), 0,
                      Qt::AlignVCenter);
    QLabel* note = Tone::label(u"Values are never shown"_s, InterfaceStyle::font(11),
                               InterfaceStyle::secondary, this);
    note->setObjectName(u"compareNote"_s);
    layout->addWidget(note, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto* done = new QPushButton(u"Done"_s, this);
    done->setObjectName(u"doneButton"_s);
    // Makes Return close the sheet as accepted.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignVCenter);
    return layout;
}

QWidget* CompareView::divider()
{
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    // A plain child widget leaves its background unpainted, so without this the palette colour set
    // below would not show.
    line->setAutoFillBackground(true);
    // The platform's separator colour, at 60 %.
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window,
                     InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.15 * 0.6));
    line->setPalette(palette);
    return line;
}

bool CompareView::eventFilter(QObject* watched, QEvent* event)
{
    // Applies to whatever widget this filter is installed on. Watching another widget for a
    // different reason would give it the row background too.
    if (event->type() == QEvent::Paint) {
        if (auto* row = qobject_cast<QWidget*>(watched)) {
            // The painter lives in this inner block so that it has ended before the row's own
            // paint handling starts; two painters cannot be active on one widget.
            QPainter painter(row);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath background;
            background.addRoundedRect(QRectF(row->rect()), rowRadius, rowRadius);
            painter.fillPath(background,
                             InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.03));
        }
    }
    // The event is passed on rather than consumed, so painting continues as usual and the key and
    // tag, being child widgets, are drawn over the background.
    return QDialog::eventFilter(watched, event);
}
