#include "IconButton.h"

#include "HoverFade.h"
#include "InterfaceStyle.h"
#include "SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int side = 26;
constexpr int symbolSize = 12;

} // namespace

IconButton::IconButton(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_icon(symbolIcon(symbol)), m_hover(new HoverFade(this))
{
    setToolTip(title);
    setAccessibleName(title);
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
}

QSize IconButton::sizeHint() const
{
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal level = hasFocus() ? 1.0 : m_hover->level();
    if (level > 0) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(background,
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.10 * level));
    }
    // Secondary at rest, primary under the pointer.
    painter.setOpacity(0.55 + 0.45 * level);
    m_icon.paint(&painter,
                 QRect((side - symbolSize) / 2, (side - symbolSize) / 2, symbolSize, symbolSize));
}
