#include "DisplayName.h"

#include "ControlEscapes.h"

#include <QFontMetrics>
#include <algorithm>

namespace DisplayName {
namespace {

constexpr QChar firstStrongIsolate{0x2068};
constexpr QChar popDirectionalIsolate{0x2069};
constexpr QChar replacementMark{0xFFFD};
// A return arrow: common interface fonts have it, and not the Control Pictures block.
constexpr QChar newlineMark{0x21B5};

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

QString visibleForm(char32_t code)
{
    if (code == u'\n' || code == u'\r' || code == 0x2028 || code == 0x2029) {
        return newlineMark;
    }
    // Invisible characters are marked too: a zero-width space would make two names look alike.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || isBidiControl(code) ||
        isInvisibleCharacter(code)) {
        return replacementMark;
    }
    return QString::fromUcs4(&code, 1);
}

QString marked(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (const char32_t code : name.toUcs4()) {
        shown += visibleForm(code);
    }
    return shown;
}

// Left-to-right text reads the same isolated or not, and the interface's own words are all
// left-to-right: only a name that holds right-to-left letters or direction controls is isolated.
bool needsIsolating(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return isBidiControl(c.unicode()) || direction == QChar::DirR || direction == QChar::DirAL;
    });
}

QString isolatedIfNeeded(const QString& name, const QString& shown)
{
    return needsIsolating(name) ? firstStrongIsolate + shown + popDirectionalIsolate : shown;
}

} // namespace

QString oneLine(const QString& name)
{
    return isolatedIfNeeded(name, marked(name));
}

QString spoken(const QString& text)
{
    return escapeControls(text);
}

QString fitted(const QString& name, const QFontMetrics& metrics, int width)
{
    return isolatedIfNeeded(name, metrics.elidedText(marked(name), Qt::ElideRight, width));
}

} // namespace DisplayName
