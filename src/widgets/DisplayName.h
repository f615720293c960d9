#pragma once

#include <QString>

class QFontMetrics;

// Project, folder and profile names as the interface shows them. They are file names and may
// hold anything: a line break would split a header in two, and a right-to-left override makes
// "safe\u202Egnp.exe" read as "safeexe.png". Shown names keep to one line, show such characters
// as visible marks and cannot reorder the text around them.
namespace DisplayName {

// The whole name on one line: line breaks as a return arrow, other controls and bidirectional
// controls as the replacement mark, and a name with right-to-left text isolated from the text
// around it.
QString oneLine(const QString& name);

// Text for an accessible name or description: plain text, read out as it stands, so a
// character that a screen reader would act on or pass over silently is spelled as its escape,
// as the command line prints it.
QString spoken(const QString& text);

// oneLine, shortened at its end with "…" to fit `width` pixels of that font.
QString fitted(const QString& name, const QFontMetrics& metrics, int width);

} // namespace DisplayName
