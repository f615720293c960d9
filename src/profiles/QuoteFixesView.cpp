/*
 * Builds a fixed-width frame that lists each proposed fix as a struck-out old line above its new
 * one, with a single button that reports acceptance through fixAllRequested and changes no text
 * itself. The rows are built once, in the constructor, and the whole text of each label is
 * recorded in m_lines on the way. From then on the event filter does the work: a label's resize
 * shortens its text afresh from that record, and a row's paint draws the background behind it.
 */
#include "QuoteFixesView.h"

#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int viewWidth = 380;
constexpr int listMaximumHeight = 220;
constexpr int rowRadius = 7;

QFont monospaced(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

// A line may hold a CR or another line break the splitting at LF left in it; shown as its
// control picture, it keeps the row to one line and stays visible.
QString oneLine(const QString& text)
{
    // Each break is replaced one for one, so the length stays the same: "A=1" followed by a CR is
    // still four characters, the last now U+240D.
    QString shown = text;
    for (QChar& c : shown) {
        switch (c.unicode()) {
        case u'\r':
            c = QChar(0x240D);
            break;
        case u'\n':
            c = QChar(0x2424);
            break;
        case 0x0B:
            c = QChar(0x240B);
            break;
        case 0x0C:
            c = QChar(0x240C);
            break;
        // These three share the newline's picture with LF.
        case 0x85:
        case 0x2028:
        case 0x2029:
            c = QChar(0x2424);
            break;
        default:
            break;
        }
    }
    return shown;
}

} // namespace

QuoteFixesView::QuoteFixesView(const QList<QuoteFix>& fixes, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"quoteFixesView"_s);
    setFixedWidth(viewWidth);

    QLabel* title =
        PaletteTone::label(tr("Quote these values?"), InterfaceStyle::font(13, QFont::DemiBold),
                           InterfaceStyle::primary, this);
    title->setObjectName(u"quoteFixesTitle"_s);
    QLabel* reason = PaletteTone::label(
        tr("They contain spaces. Without quotes, shells and some loaders read only up to the "
           "first space."),
        InterfaceStyle::font(11), InterfaceStyle::secondary, this);
    reason->setObjectName(u"quoteFixesReason"_s);
    reason->setWordWrap(true);

    m_fixAll = new QPushButton(fixes.size() == 1 ? tr("Fix") : tr("Fix All"), this);
    m_fixAll->setObjectName(u"fixAllButton"_s);
    m_fixAll->setDefault(true);
    m_fixAll->setAutoDefault(true);
    connect(m_fixAll, &QPushButton::clicked, this, &QuoteFixesView::fixAllRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_fixAll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::section, Spacing::section, Spacing::section,
                               Spacing::section);
    layout->setSpacing(Spacing::wide);
    layout->addWidget(title);
    layout->addWidget(reason);
    layout->addWidget(list(fixes));
    layout->addLayout(buttons);
}

QWidget* QuoteFixesView::list(const QList<QuoteFix>& fixes)
{
    // Made without a parent, because the scroll area takes ownership of it in setWidget.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Spacing::regular);
    for (const QuoteFix& fix : fixes) {
        rows->addWidget(row(fix));
    }
    rows->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"quoteFixList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's width, so the labels get the resizes that shorten them;
    // with the horizontal scroll bar off, a wider row would be cut at the edge.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The size hint is read once all rows are in, so a short list takes only the height it needs:
    // a hint of 150 gives a 150 pixel area, one of 400 gives 220 and a scroll bar.
    scroll->setFixedHeight(qMin(content->sizeHint().height(), listMaximumHeight));
    return scroll;
}

QWidget* QuoteFixesView::row(const QuoteFix& fix)
{
    auto* row = new QWidget;
    // The event filter knows a row by this name, so the two must change together or the background
    // is no longer drawn.
    row->setObjectName(u"quoteFixRow"_s);
    row->installEventFilter(this);

    QFont struck = monospaced(11);
    struck.setStrikeOut(true);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(Spacing::regular, Spacing::regular, Spacing::regular,
                               Spacing::regular);
    layout->setSpacing(Spacing::hairline);
    layout->addWidget(
        line(u"quoteFixBefore"_s, fix.before, struck, InterfaceStyle::secondary, row));
    layout->addWidget(
        line(u"quoteFixAfter"_s, fix.after, monospaced(11), InterfaceStyle::primary, row));
    return row;
}

QLabel* QuoteFixesView::line(const QString& objectName, const QString& text, const QFont& font,
                             PaletteTone::Colour tone, QWidget* parent)
{
    const QString shown = oneLine(text);
    QLabel* label = PaletteTone::label(shown, font, tone, parent);
    label->setObjectName(objectName);
    // The row decides the width; the text is shortened to it, never the other way round.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->installEventFilter(this);
    // What is kept is the text after oneLine, so that elide measures exactly what it shows.
    // Entries are not taken out again, which relies on the labels living as long as the view.
    m_lines.insert(label, shown);
    return label;
}

void QuoteFixesView::elide(QLabel* label)
{
    // The stored line is the source, not the label's current text, which may already have lost its
    // middle and could not grow back when the label widens. At a width of 200, a line measuring
    // 200 is set whole, while one measuring 201 is shortened.
    const QString whole = m_lines.value(label);
    const QFontMetrics metrics = label->fontMetrics();
    // elidedText may shorten a line that fits to the pixel; only a line too wide is shortened.
    const bool fits = metrics.horizontalAdvance(whole) <= label->width();
    label->setText(fits ? whole : metrics.elidedText(whole, Qt::ElideMiddle, label->width()));
}

bool QuoteFixesView::eventFilter(QObject* watched, QEvent* event)
{
    // Rows report their resizes here as well; the cast to QLabel drops them. Neither branch
    // consumes the event, so labels still handle their own resize, and a row's own painting and
    // its labels come on top of the background.
    if (event->type() == QEvent::Resize) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && m_lines.contains(label)) {
            elide(label);
        }
    } else if (event->type() == QEvent::Paint && watched->objectName() == u"quoteFixRow") {
        paintRow(static_cast<QWidget*>(watched));
    }
    return QFrame::eventFilter(watched, event);
}

void QuoteFixesView::paintRow(QWidget* row)
{
    // Works only while the row is handling a paint event, since a widget can't be painted on at
    // other times. The painter ends when this returns, before the row's own painting begins.
    QPainter painter(row);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(row->rect()), rowRadius, rowRadius);
    painter.fillPath(background, InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.04));
}

void QuoteFixesView::keyPressEvent(QKeyEvent* event)
{
    // Outside a dialog no button is the default one, so Return is routed here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through the button's click gives the keyboard the same path to fixAllRequested as
        // the mouse, and a disabled button would ignore both.
        m_fixAll->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void QuoteFixesView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // With the focus on the button, Space accepts the fixes too.
    m_fixAll->setFocus();
}
