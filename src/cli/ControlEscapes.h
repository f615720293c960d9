#pragma once

#include <QString>

// Names that come from outside (folder and file names, the words typed after "run") with every
// C0 and C1 control character and DEL written as \x1b style escapes, so that printing them
// cannot move the cursor, set the window title, clear the screen or split a line.
QString escapeControls(const QString& text);
