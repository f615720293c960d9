#pragma once

#include <QColor>
#include <QPixmap>
#include <optional>

class QPainter;

// The application's mark: a bar with a hole and two rows below it, on an 18 by 18 canvas with
// the origin at the top left. `fill` colours the bar and the rows; a tint, when given, fills a
// dot over the bar's hole.
void drawAppMark(QPainter& painter, const QColor& fill, const std::optional<QColor>& tint);

// The mark drawn into a square of `pixels` device-independent pixels at the device pixel
// ratio, so that it is sharp on the screen it is shown on.
QPixmap appMarkPixmap(int pixels, qreal devicePixelRatio, const QColor& fill,
                      const std::optional<QColor>& tint);
