/*
 * Renders a named symbol in a requested colour and keeps the last result: paint draws what pixmap
 * returns.
 */
#include "TintedSymbol.h"

#include "SymbolIcons.h"

#include <QPainter>
#include <QRect>

TintedSymbol::TintedSymbol(QString symbol) : m_symbol(std::move(symbol)) {}

QPixmap TintedSymbol::pixmap(int size, const QColor& colour, qreal ratio)
{
    if (isNull()) {
        return {};
    }
    // A null pixmap counts as not kept, so a rendering that gave nothing is tried again on the
    // next call.
    if (m_pixmap.isNull() || m_colour != colour.rgba() || m_size != size || m_ratio != ratio) {
        m_pixmap = tintedSymbol(m_symbol, size, colour, ratio);
        m_colour = colour.rgba();
        m_size = size;
        m_ratio = ratio;
    }
    return m_pixmap;
}

void TintedSymbol::paint(QPainter& painter, const QRect& rect, const QColor& colour, qreal ratio)
{
    const QPixmap shown = pixmap(rect.width(), colour, ratio);
    if (!shown.isNull()) {
        painter.drawPixmap(rect, shown);
    }
}
