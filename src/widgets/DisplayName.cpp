#include "DisplayName.h"

#include <QFontMetrics>

namespace DisplayName {
namespace {

constexpr QChar firstStrongIsolate{0x2068};
constexpr QChar popDirectionalIsolate{0x2069};
constexpr QChar replacementMark{0xFFFD};
constexpr QChar newlineMark{0x2424};

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// The Control Pictures block has a symbol for each C0 control and DEL.
QChar visibleForm(QChar c)
{
    const char16_t code = c.unicode();
    if (code == u'\n' || code == 0x2028 || code == 0x2029)
        return newlineMark;
    if (code < 0x20)
        return QChar(char16_t(0x2400 + code));
    if (code == 0x7F)
        return QChar(char16_t(0x2421));
    if ((code >= 0x80 && code < 0xA0) || isBidiControl(code))
        return replacementMark;
    return c;
}

QString marked(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name)
        shown += visibleForm(c);
    return shown;
}

QString isolated(const QString& text)
{
    return firstStrongIsolate + text + popDirectionalIsolate;
}

} // namespace

QString oneLine(const QString& name)
{
    return isolated(marked(name));
}

QString fitted(const QString& name, const QFontMetrics& metrics, int width)
{
    return isolated(metrics.elidedText(marked(name), Qt::ElideRight, width));
}

} // namespace DisplayName
