#pragma once

#include <QString>
#include <QStringView>

// Character classes and string helpers shared by the reading and the writing side.
namespace DotEnv::TextRules {

// A scalar that starts a newline character: LF, VT, FF, CR, NEL, LINE and PARAGRAPH SEPARATOR.
// These always start a grapheme cluster of their own (only CR LF joins), so scanning code units
// finds exactly the newline characters.
constexpr bool isNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Trimmed away at both ends: tab and the space separators (category Zs), never a line break.
bool isTrimmable(char16_t c);

// The Unicode White_Space property.
bool isWhiteSpace(char16_t c);

QStringView trimmed(QStringView text);
bool containsNewline(QStringView text);

// Calls visit(offset, piece) for every stretch of text between newline scalars, empty ones
// included; a CR LF pair yields an empty piece between its two scalars.
template <typename Visit> void forEachPiece(QStringView text, Visit&& visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i].unicode())) {
            visit(start, text.mid(start, i - start));
            start = i + 1;
        }
    }
    visit(start, text.mid(start));
}

// True for text that NFC cannot change because all of it lies below U+0300.
bool isTriviallyCanonical(QStringView text);

// The NFC form; text that cannot change under NFC comes back as it is, without a copy.
QString canonical(const QString& text);

// Orders by Unicode scalar values rather than UTF-16 code units: a supplementary-plane scalar
// sorts after U+E000..U+FFFF, a prefix before its extensions.
int compareScalars(QStringView a, QStringView b);

} // namespace DotEnv::TextRules
