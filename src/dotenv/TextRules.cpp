/*
 * Sorts UTF-16 code units into classes, and trims, normalises and orders text. Trimming and the
 * white space test share one set of space separators and differ only in the line breaks. No state
 * is kept; a trimmed view points into the caller's text, which must outlive it.
 */
#include "TextRules.h"

#include <algorithm>

namespace DotEnv::TextRules {

namespace {

bool isSpaceSeparator(char16_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The mapping is one to one, so different units never tie: 0xE000 becomes 0xD800, while the
// surrogate 0xD800 becomes 0xF800.
char16_t scalarOrderKey(char16_t c)
{
    if (c < 0xD800) {
        return c;
    }
    // Surrogates (U+D800..U+DFFF) move above U+E000..U+FFFF, which move down to make room.
    return c >= 0xE000 ? char16_t(c - 0x800) : char16_t(c + 0x2000);
}

} // namespace

// Below U+0300 nothing composes, decomposes or combines, so such text is already in NFC.
bool isTriviallyCanonical(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

bool isTrimmable(char16_t c)
{
    return c == u'\t' || isSpaceSeparator(c);
}

bool isWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           isSpaceSeparator(c);
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin].unicode())) {
        ++begin;
    }
    // For all-blank text begin has already reached end, so nothing is read here and the result is
    // empty.
    while (end > begin && isTrimmable(text[end - 1].unicode())) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool containsNewline(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isNewline(c.unicode()); });
}

QString canonical(const QString& text)
{
    if (isTriviallyCanonical(text)) {
        return text;
    }
    return text.normalized(QString::NormalizationForm_C);
}

int compareScalars(QStringView a, QStringView b)
{
    // Stops at the shorter end, so a prefix leaves one iterator at its end.
    const auto [atA, atB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (atA != a.end() && atB != b.end()) {
        return scalarOrderKey(atA->unicode()) < scalarOrderKey(atB->unicode()) ? -1 : 1;
    }
    if (atA == a.end() && atB == b.end()) {
        return 0;
    }
    return atA == a.end() ? -1 : 1;
}

} // namespace DotEnv::TextRules
