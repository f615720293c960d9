#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

// A symbol painted in the colour the painter asks for at paint time, so that it follows the
// palette; the last tinted pixmap is kept, as a hover fade paints the same one many times.
class TintedSymbol
{
public:
    explicit TintedSymbol(QString symbol = {});

    bool isNull() const { return m_symbol.isEmpty(); }
    void paint(QPainter& painter, const QRect& rect, const QColor& colour, qreal ratio);
    // The pixmap alone, for a label that shows it.
    QPixmap pixmap(int size, const QColor& colour, qreal ratio);

private:
    QString m_symbol;
    QPixmap m_pixmap;
    QRgb m_colour = 0;
    int m_size = 0;
    qreal m_ratio = 0;
};
