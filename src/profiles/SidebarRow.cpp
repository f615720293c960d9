/*
 * Draws one line of the sidebar by hand and turns clicks, keys and the context menu into signals.
 * The state setters store flags and ask for a repaint; paintEvent then takes geometry, font and
 * colours afresh from those flags and the palette, so nothing drawn is cached here. The same
 * rectangles place the dot, name and lock and decide which tooltip the mouse gets, so drawing and
 * hit testing stay in step. Choosing a row only emits a signal: the highlight changes when the
 * owner calls setHighlighted.
 */
#include "SidebarRow.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "Spacing.h"
#include "SymbolIcons.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// Shared by the rectangles below and by sizeHint, which adds up the same parts: a change to the
// layout in one place has to be made in the other too.
constexpr int margin = Spacing::roomy;
constexpr int spacing = Spacing::regular;
constexpr int dotSize = 10;
constexpr int lockSize = 10;
constexpr int minimumGap = Spacing::tight;
constexpr int rowHeight = 26;
constexpr int highlightInset = Spacing::close;

// Builds on the name step by step, so a row that is both reads "Work, active, protected". Each
// translated pattern is filled just once, so a name that itself contains "%1" comes through
// unchanged.
QString accessibleLabel(const QString& name, bool isActive, bool isProtected)
{
    QString label = name;
    if (isActive) {
        label = QCoreApplication::translate("SidebarRow", "%1, active").arg(label);
    }
    if (isProtected) {
        label = QCoreApplication::translate("SidebarRow", "%1, protected").arg(label);
    }
    return label;
}

} // namespace

// The active flag starts as the opposite of what was asked, so that setState sees a difference and
// does not return early: without that the row would begin with no accessible name.
SidebarRow::SidebarRow(const QString& name, bool isActive, bool isProtected, QWidget* parent)
    : QWidget(parent), m_name(name), m_isActive(!isActive), m_isProtected(isProtected)
{
    setObjectName(u"sidebarRow"_s);
    // Tab does not stop at a row with this policy; a click gives it the focus.
    setFocusPolicy(Qt::ClickFocus);
    // Across, the row takes whatever width the sidebar has, so a long name cannot widen it; the
    // height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setState(isActive, isProtected);
}

void SidebarRow::setState(bool isActive, bool isProtected)
{
    if (m_isActive == isActive && m_isProtected == isProtected) {
        return;
    }
    m_isActive = isActive;
    m_isProtected = isProtected;
    setAccessibleName(DisplayName::spoken(accessibleLabel(m_name, isActive, isProtected)));
    update();
}

void SidebarRow::setHighlighted(bool highlighted)
{
    // Setting the same value again must not announce a change to screen readers.
    if (m_isHighlighted == highlighted) {
        return;
    }
    m_isHighlighted = highlighted;
    update();
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true for a deselected row as well.
    // The flag is stored before the event goes out, because a reader may ask for the state at
    // once.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QRect SidebarRow::lockRect() const
{
    // The empty rectangle contains no point, so the tooltip test needs no check of its own for an
    // unprotected row.
    if (!m_isProtected) {
        return {};
    }
    return QRect(width() - margin - lockSize, (height() - lockSize) / 2, lockSize, lockSize);
}

QRectF SidebarRow::dotRect() const
{
    // Divided as a real number, so an odd height keeps the dot centred: 27 gives a top of 8.5,
    // where whole numbers would give 8.
    return QRectF(margin, (height() - dotSize) / 2.0, dotSize, dotSize);
}

QRect SidebarRow::nameRect() const
{
    const int left = margin + dotSize + spacing;
    const int right = m_isProtected ? lockRect().left() - minimumGap : width() - margin;
    // In a very narrow row the right edge can fall left of the left one; the width then stops at 0
    // instead of going negative.
    return QRect(left, 0, qMax(0, right - left), height());
}

QFont SidebarRow::nameFont() const
{
    return InterfaceStyle::font(13, m_isActive ? QFont::DemiBold : QFont::Normal);
}

QSize SidebarRow::sizeHint() const
{
    // Measured in the heavier weight whether active or not, so the hint stays the same when the
    // profile becomes active and its name turns semibold.
    const QFontMetrics metrics(InterfaceStyle::font(13, QFont::DemiBold));
    int width = margin + dotSize + spacing +
                metrics.horizontalAdvance(DisplayName::oneLine(m_name)) + margin;
    if (m_isProtected) {
        width += minimumGap + lockSize;
    }
    // Grows with a larger font: a text height of 16 gives 24 and so the usual 26, a height of 20
    // gives 28.
    return QSize(width, qMax(rowHeight, metrics.height() + 8));
}

QSize SidebarRow::minimumSizeHint() const
{
    // Leaves out the name altogether, since it can be shortened to nothing.
    return QSize(margin + dotSize + spacing + margin, sizeHint().height());
}

bool SidebarRow::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    showToolTip(*static_cast<QHelpEvent*>(event));
    // Handled even when there is no tip to show; otherwise the event would go on to the parent,
    // which might show its own.
    return true;
}

void SidebarRow::showToolTip(const QHelpEvent& help)
{
    if (lockRect().contains(help.pos())) {
        QToolTip::showText(help.globalPos(), platformWords().protectionRequired, this, lockRect());
        return;
    }
    const QString line = DisplayName::oneLine(m_name);
    const QFontMetrics metrics(nameFont());
    // The full name is offered only where it is cut short, measured in the font it is drawn in now
    // rather than the semibold of the size hint.
    if (nameRect().contains(help.pos()) && metrics.horizontalAdvance(line) > nameRect().width()) {
        QToolTip::showText(help.globalPos(), plainToolTip(line), this, nameRect());
    } else {
        QToolTip::hideText();
    }
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isHighlighted) {
        const QRectF band = QRectF(rect()).adjusted(highlightInset, 1, -highlightInset, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(selectionColour());
        painter.drawRoundedRect(band, 5, 5);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Two pixels wider than the band on either side and one taller above and below, so the
        // focus frame shows around the highlight.
        focus.rect = rect().adjusted(highlightInset - 2, 0, -highlightInset + 2, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    paintDot(painter);

    // The font is set before the name is fitted, because painter.fontMetrics() below measures with
    // the painter's current font.
    painter.setFont(nameFont());
    painter.setPen(m_isHighlighted ? palette().color(QPalette::HighlightedText)
                                   : InterfaceStyle::primary(this));
    const QRect text = nameRect();
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     DisplayName::fitted(m_name, painter.fontMetrics(), text.width()));

    if (m_isProtected) {
        paintLock(painter);
    }
}

// Some themes pick a selection colour on which their own selected text is faint (the standard
// light one: white on a mid blue, 3.7:1); the band then takes a deeper shade of it.
QColor SidebarRow::selectionColour() const
{
    return InterfaceStyle::readableOn(palette().color(QPalette::Highlight),
                                      palette().color(QPalette::HighlightedText),
                                      InterfaceStyle::textContrast);
}

void SidebarRow::paintDot(QPainter& painter) const
{
    // On the selection's colour or on a light sidebar a pale profile colour would vanish: a
    // shade of it that stands out is drawn instead.
    const QColor ground = m_isHighlighted ? selectionColour() : palette().color(QPalette::Window);
    const QColor tint = InterfaceStyle::readableOn(InterfaceStyle::tint(m_name), ground,
                                                   InterfaceStyle::symbolContrast);
    const QRectF frame = dotRect();
    if (m_isActive) {
        // The glow: the filled circle's shadow, blurred by 3 around its edge.
        const QPointF centre = frame.center();
        // With a dot of 10 this is 3, the radius of the filled circle drawn below. The glow then
        // reaches 3 + 3 = 6, and its middle stop lies at 3 / 6 = 0.5, right on the circle's edge.
        const qreal filledRadius = dotSize / 2.0 - 2;
        const qreal blur = 3;
        QRadialGradient glow(centre, filledRadius + blur);
        glow.setColorAt(0, InterfaceStyle::withOpacity(tint, 0.6));
        glow.setColorAt(filledRadius / (filledRadius + blur),
                        InterfaceStyle::withOpacity(tint, 0.3));
        glow.setColorAt(1, InterfaceStyle::withOpacity(tint, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, filledRadius + blur, filledRadius + blur);
        // Painted after the glow, so that the solid centre covers it and only the halo remains
        // visible.
        painter.setBrush(tint);
        painter.drawEllipse(frame.adjusted(2, 2, -2, -2));
    }
    // Stroked inside the frame: the pen's middle runs half its width in from the edge.
    const qreal lineWidth = 1.5;
    painter.setPen(QPen(tint, lineWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawEllipse(frame.adjusted(inset, inset, -inset, -inset));
}

void SidebarRow::paintLock(QPainter& painter) const
{
    // Tinted now, from the palette of this moment: a theme change needs nothing else.
    const QColor colour = m_isHighlighted ? palette().color(QPalette::HighlightedText)
                                          : InterfaceStyle::secondary(this);
    // Rendered for the pixel ratio of the device painted on, so the symbol stays sharp on a
    // high-density screen.
    painter.drawPixmap(lockRect(), tintedSymbol(u"lock.fill", lockSize, colour,
                                                painter.device()->devicePixelRatioF()));
}

void SidebarRow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Emitted on the press, not the release. The right button only opens the menu and leaves
        // the choice as it is.
        Q_EMIT chosen();
    }
}

void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT chosen();
        return;
    case Qt::Key_F2:
        Q_EMIT renameRequested();
        return;
    default:
        // The base class ignores the key, which lets it travel on to the parent widgets; the keys
        // handled above stop here.
        QWidget::keyPressEvent(event);
    }
}

void SidebarRow::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so the menu must outlive this call: it deletes itself on closing,
    // or goes with the row if that is destroyed first.
    auto* menu = new QMenu(this);
    menu->setObjectName(u"rowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Rename\u2026"), this, &SidebarRow::renameRequested);
    // Opened from the keyboard, the menu hangs below the row at the name's left edge, wherever the
    // mouse happens to be.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : mapToGlobal(QPoint(nameRect().left(), height()));
    menu->popup(at);
}
