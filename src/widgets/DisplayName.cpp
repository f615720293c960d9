#include "DisplayName.h"

namespace DisplayName {

namespace {

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
           u == 0x200F || u == 0x061C;
}

QString visibleMarks(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'\n' || c == u'\r')
            shown += QChar(0x23CE);
        else if (isBidiControl(c))
            shown += QChar(0xFFFD);
        else if (c.category() == QChar::Other_Control)
            shown += QChar(0x2400 + (c.unicode() < 0x20 ? c.unicode() : 0x21));
        else
            shown += c;
    }
    return shown;
}

} // namespace

QString oneLine(const QString& name)
{
    return firstStrongIsolate + visibleMarks(name) + popDirectionalIsolate;
}

QString fitted(const QString& name, const QFontMetrics& metrics, int width)
{
    const QString shown = visibleMarks(name);
    return firstStrongIsolate + metrics.elidedText(shown, Qt::ElideRight, qMax(0, width)) +
           popDirectionalIsolate;
}

} // namespace DisplayName
