/*
 * Implements a fixed-size button that paints itself entirely: a rounded background, a focus ring
 * and a tinted symbol. A HoverFade child supplies the highlight level and requests the repaints
 * while it changes; keyboard focus overrides that level. Focus changes are also passed on as a
 * signal, after the base class has handled them.
 */
#include "IconButton.h"

#include "DisplayName.h"
#include "HoverFade.h"
#include "InterfaceStyle.h"
#include "PlainToolTip.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int side = 26;
constexpr int symbolSize = 12;

} // namespace

IconButton::IconButton(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_hover(new HoverFade(this))
{
    setToolTip(plainToolTip(title));
    setAccessibleName(DisplayName::spoken(title));
    // Said in place of the tooltip, which may be markup.
    setAccessibleDescription(DisplayName::spoken(title));
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
}

QSize IconButton::sizeHint() const
{
    return {side, side};
}

void IconButton::keyPressEvent(QKeyEvent* event)
{
    // QAbstractButton presses on Space by itself; Enter is added here and not passed on, so that
    // one key press gives one click.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void IconButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void IconButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus counts as full hover, so a button reached with Tab looks the same as one under the
    // pointer.
    const qreal level = hasFocus() ? 1.0 : m_hover->level();
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (level > 0) {
        painter.fillPath(background,
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.10 * level));
    }
    if (hasFocus()) {
        painter.setPen(QPen(InterfaceStyle::accent(this), 1.5));
        painter.drawPath(background);
    }
    // Secondary at rest, primary under the pointer.
    painter.setOpacity(0.55 + 0.45 * level);
    // The symbol is centred: (26 - 12) / 2 leaves 7 pixels on each side. The opacity set above
    // applies to it too, from 0.55 at level 0 to 1 at level 1.
    m_symbol.paint(painter,
                   QRect((side - symbolSize) / 2, (side - symbolSize) / 2, symbolSize, symbolSize),
                   InterfaceStyle::primary(this), devicePixelRatioF());
}
