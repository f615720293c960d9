/*
 * Paints the mark from vector paths in fixed 18-unit coordinates, either with a caller's painter
 * or into a transparent pixmap. The pixmap function only sets up size and scale, then hands its
 * painter to the drawing function, which saves and restores the painter's state around its own
 * changes.
 */
#include "AppMark.h"

#include <QPainter>
#include <QPainterPath>

void drawAppMark(QPainter& painter, const QColor& fill, const std::optional<QColor>& tint)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath bar;
    bar.setFillRule(Qt::OddEvenFill); // the circle is a hole in the bar
    bar.addRoundedRect(QRectF(1, 1.5, 16, 6), 3, 3);
    bar.addEllipse(QRectF(2.5, 3, 3, 3));
    painter.fillPath(bar, fill);

    QPainterPath rows;
    rows.addEllipse(QRectF(2.8, 9.8, 2.4, 2.4));
    rows.addRoundedRect(QRectF(7, 10.3, 8, 1.4), 0.7, 0.7);
    rows.addEllipse(QRectF(2.8, 13.8, 2.4, 2.4));
    rows.addRoundedRect(QRectF(7, 14.3, 6.5, 1.4), 0.7, 0.7);
    painter.fillPath(rows, fill);

    if (tint) {
        QPainterPath dot;
        // Shares the hole's centre, (4, 4.5), but reaches 0.1 further on each side, so no gap
        // shows between dot and bar.
        dot.addEllipse(QRectF(2.4, 2.9, 3.2, 3.2));
        painter.fillPath(dot, *tint);
    }
    painter.restore();
}

QPixmap appMarkPixmap(int pixels, qreal devicePixelRatio, const QColor& fill,
                      const std::optional<QColor>& tint)
{
    const int devicePixels = qRound(pixels * devicePixelRatio);
    QPixmap pixmap(devicePixels, devicePixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The pixmap's ratio already scales the painter, so only the canvas is mapped here: 36 pixels
    // at ratio 2 make 72 device pixels, yet a scale of 2.
    painter.scale(pixels / 18.0, pixels / 18.0);
    drawAppMark(painter, fill, tint);
    return pixmap;
}
