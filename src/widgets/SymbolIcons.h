#pragma once

#include <QIcon>
#include <QStringView>

// The icons of the interface, named by their symbol names ("exclamationmark.triangle.fill"),
// found in the freedesktop icon theme through one table, with the style's own icon where the
// theme has none. An unknown name gives a null icon.
QIcon symbolIcon(QStringView symbol);
