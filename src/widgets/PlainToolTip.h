#pragma once

#include <QString>

// A tooltip that shows the text as typed. Qt reads a tooltip that looks like markup as rich
// text, and project and profile names are file names, which may look like anything.
QString plainToolTip(const QString& text);
