/*
 * Writes each control character as a lowercase hex escape padded to two digits, so a tab (9)
 * becomes \x09, and copies everything else unchanged, backslashes included.
 */
#include "ControlEscapes.h"

namespace {

bool isControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
}

} // namespace

QString escapeControls(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c.unicode())) {
            shown += c;
            continue;
        }
        shown += QLatin1String("\\x");
        shown += QString::number(c.unicode(), 16).rightJustified(2, u'0');
    }
    return shown;
}
