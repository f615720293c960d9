#include "DisplayName.h"

#include <QList>

namespace DisplayName {

namespace {

bool isBidiControl(uint c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

} // namespace

QString oneLine(const QString& name)
{
    QString shown;
    for (const uint c : name.toUcs4()) {
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x85)
            shown += QChar(0x21B5);
        else if (c < 0x20 || c == 0x7F)
            shown += QChar(0xFFFD);
        else if (isBidiControl(c))
            shown += QChar(0xFFFD);
        else
            shown += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return QChar(0x2068) + shown + QChar(0x2069);
}

QString fitted(const QString& name, const QFontMetrics& metrics, int width)
{
    const QString line = oneLine(name);
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const QString inner = line.mid(1, line.size() - 2);
    return QChar(0x2068) + metrics.elidedText(inner, Qt::ElideRight, width) + QChar(0x2069);
}

} // namespace DisplayName
