#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

// The icons of the interface, named by their symbol names ("exclamationmark.triangle.fill"),
// found in the freedesktop icon theme through one table, with the style's own icon where the
// theme has none, drawn in the palette's text colour of the moment it is painted. An unknown name
// gives a null icon.
QIcon symbolIcon(QStringView symbol);

// The pixmap in one colour: theme icons come in their own, the interface draws symbols in the
// colour of the text beside them. A null pixmap stays null.
QPixmap tinted(QPixmap pixmap, const QColor& colour);
// The symbol as a square pixmap of `size` device-independent pixels, in the colour.
QPixmap tintedSymbol(QStringView symbol, int size, const QColor& colour, qreal ratio);
