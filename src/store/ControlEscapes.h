#pragma once

#include <QString>

// Names that come from outside (folder and file names, the words typed after "run") written so
// that printing them cannot drive a terminal or a dialog, and cannot hide or reorder letters:
// each such character becomes a visible escape, \x1b for one of the first 256 code points,
// \u202e or \U000e0041 for the others. Nothing else is changed, so escaping twice changes
// nothing more.
QString escapeControls(const QString& text);

// True for the characters that draw nothing and may change how the text around them is read:
// direction controls, zero-width spaces and joiners, and the other format characters.
bool isInvisibleCharacter(char32_t character);
