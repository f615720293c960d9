#include "ControlEscapes.h"

#include <QChar>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

// Escaped: C0, DEL and C1, which move the cursor, set the title or clear the screen; the line
// and paragraph separators, which break a line in a dialog as a line feed does; and every format
// character (general category Cf), which draws nothing: the direction embeddings, overrides and
// isolates U+202A-U+202E and U+2066-U+2069 and the marks U+200E, U+200F and U+061C reorder what
// follows them, while the zero-width space and joiners U+200B-U+200D, the word joiner U+2060,
// U+FEFF, the soft hyphen and the tag characters make two different names look the same. The
// category is taken whole rather than listed so that no such character is left out; the few
// format characters that are drawn (Arabic number signs) only gain a visible escape.
bool needsEscape(char32_t character)
{
    if (character < 0x20 || (character >= 0x7f && character <= 0x9f)) {
        return true;
    }
    const QChar::Category category = QChar::category(character);
    return category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
           isInvisibleCharacter(character);
}

QString escaped(char32_t character)
{
    if (character < 0x100) {
        return u"\\x"_s + QString::number(uint(character), 16).rightJustified(2, u'0');
    }
    if (character < 0x10000) {
        return u"\\u"_s + QString::number(uint(character), 16).rightJustified(4, u'0');
    }
    return u"\\U"_s + QString::number(uint(character), 16).rightJustified(8, u'0');
}

} // namespace

bool isInvisibleCharacter(char32_t character)
{
    return QChar::category(character) == QChar::Other_Format;
}

QString escapeControls(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t character : text.toUcs4()) {
        if (needsEscape(character)) {
            shown += escaped(character);
        } else {
            shown += QString::fromUcs4(&character, 1);
        }
    }
    return shown;
}
