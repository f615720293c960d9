/*
 * Draws one profile's segment and words its tooltip and accessible texts. showState is the one
 * place that sets the active and protected flags, and it renews texts, size and picture along with
 * them. Hover events keep m_hovered, which together with the focus and the active flag decides the
 * colours and the background. sizeHint and paintEvent both measure through contentWidth, so the
 * width asked for and the width drawn follow the same sum.
 */
#include "ProfileSegment.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "Spacing.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = Spacing::regular;
constexpr int dotSize = 6;
constexpr int gap = Spacing::snug;
constexpr int lockSize = 8;
constexpr int segmentHeight = 24;

} // namespace

ProfileSegment::ProfileSegment(const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_lock(u"lock.fill"_s)
{
    setObjectName(u"segment:"_s + name);
    setFont(InterfaceStyle::font(12, QFont::Medium));
    // Makes Qt send the hover events that event() turns into m_hovered.
    setAttribute(Qt::WA_Hover);
    // Focus comes by Tab only, so a mouse click draws no focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    showState(false, false);
}

void ProfileSegment::showState(bool isActive, bool isProtected)
{
    // An empty tooltip marks a segment that has not been described yet. The constructor passes
    // false and false, which equal the flags' initial values, and without this test the texts
    // would never be set.
    if (!toolTip().isEmpty() && isActive == m_active && isProtected == m_protected) {
        return;
    }
    m_active = isActive;
    m_protected = isProtected;
    const QString shown = DisplayName::oneLine(m_name);
    if (isActive) {
        setToolTip(plainToolTip(tr("%1 is in .env").arg(shown)));
    } else {
        setToolTip(plainToolTip(
            tr("Switch .env to %1%2")
                .arg(shown, isProtected ? platformWords().protectedSegmentSuffix : QString())));
    }
    setAccessibleName(DisplayName::spoken(isActive ? tr("%1, active").arg(m_name) : m_name));
    // Said in place of the tooltip, which may be markup.
    setAccessibleDescription(DisplayName::spoken(
        isActive
            ? tr("%1 is in .env").arg(m_name)
            : tr("Switch .env to %1%2")
                  .arg(m_name, isProtected ? platformWords().protectedSegmentSuffix : QString())));
    // The lock changes contentWidth, so the layout has to ask for the size again; update() alone
    // would repaint within the old one.
    updateGeometry();
    update();
}

// Leaves out the padding, which sizeHint and paintEvent add themselves. It reads m_protected, so
// that flag must be set before the width is asked for.
int ProfileSegment::contentWidth(const QString& shownName) const
{
    int width = dotSize + gap + QFontMetrics(font()).horizontalAdvance(shownName);
    if (m_protected) {
        width += gap + lockSize;
    }
    return width;
}

QSize ProfileSegment::sizeHint() const
{
    return {padding + contentWidth(DisplayName::oneLine(m_name)) + padding, segmentHeight};
}

// Lets the segment be squeezed far below its name's width; paintEvent then shortens the name to
// the room left.
QSize ProfileSegment::minimumSizeHint() const
{
    return {10, segmentHeight};
}

bool ProfileSegment::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QAbstractButton::event(event);
}

// Return and Enter are added here, while Space is left to QAbstractButton. Both keys end here and
// do not travel on to the parent.
void ProfileSegment::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// What the grid paints beneath the segment, as far as contrast goes. The lit face of the active
// one is white on a light window and a white veil on a dark one; the grid around it is a faint
// film of the text colour (or of red, which is no deeper), with the hover's film on top.
QColor ProfileSegment::ground() const
{
    using namespace InterfaceStyle;
    const QColor window = palette().color(QPalette::Window);
    // The two films add up to 0.125 of the text colour. The hover's 0.07, the same as in
    // paintEvent, is counted even with the pointer away, so the dot keeps its colour when the
    // pointer arrives.
    const QColor grid = over(withOpacity(primary(this), 0.055 + 0.07), window);
    if (!m_active) {
        return grid;
    }
    return isDark(this) ? over(QColor(255, 255, 255, 41), grid) : QColor(Qt::white);
}

// Also the lock's colour. An active name in the red class is red adjusted to be readable on
// ground().
QColor ProfileSegment::foreground() const
{
    if (m_active) {
        return InterfaceStyle::isRedClass(m_name)
                   ? InterfaceStyle::readableOn(InterfaceStyle::red(), ground(),
                                                InterfaceStyle::textContrast)
                   : InterfaceStyle::primary(this);
    }
    return m_hovered || hasFocus() ? InterfaceStyle::primary(this)
                                   : InterfaceStyle::secondary(this);
}

void ProfileSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An active segment gets no film for hover alone, only for focus.
    if (hasFocus() || (!m_active && m_hovered)) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(background,
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.07));
        if (hasFocus()) {
            painter.setPen(QPen(InterfaceStyle::accent(this), 1.5));
            painter.drawPath(background);
            painter.setPen(Qt::NoPen);
        }
    }

    const QFontMetrics metrics(font());
    const int lockSpace = m_protected ? gap + lockSize : 0;
    // Never below zero: at the minimum width of 10 the fixed parts alone may take more than there
    // is.
    const int nameRoom = qMax(0, width() - 2 * padding - dotSize - gap - lockSpace);
    const QString name = DisplayName::fitted(m_name, metrics, nameRoom);
    // Centres dot, name and lock as one group. With 100 pixels between the paddings and 60 of
    // content, the dot starts 20 past the left padding; content that is too wide starts right at
    // it.
    int x = padding + qMax(0, (width() - 2 * padding - contentWidth(name)) / 2);
    const int middle = height() / 2;

    painter.setPen(Qt::NoPen);
    painter.setBrush(InterfaceStyle::readableOn(
        InterfaceStyle::withOpacity(InterfaceStyle::tint(m_name), m_active ? 1.0 : 0.55), ground(),
        InterfaceStyle::symbolContrast));
    painter.drawEllipse(QRectF(x, middle - dotSize / 2.0, dotSize, dotSize));
    x += dotSize + gap;

    const QColor ink = foreground();
    const int nameWidth = qMin(nameRoom, metrics.horizontalAdvance(name));
    painter.setFont(font());
    painter.setPen(ink);
    // The rectangle is one pixel wider than the name, but x moves on by nameWidth alone, so the
    // lock's place is not affected.
    painter.drawText(QRect(x, 0, nameWidth + 1, height()), Qt::AlignVCenter | Qt::TextSingleLine,
                     name);
    x += nameWidth;

    if (m_protected) {
        // Stays in force for the rest of this painter, so anything drawn after the lock would be
        // faint as well.
        painter.setOpacity(0.75);
        m_lock.paint(painter, QRect(x + gap, middle - lockSize / 2, lockSize, lockSize), ink,
                     devicePixelRatioF());
    }
}
