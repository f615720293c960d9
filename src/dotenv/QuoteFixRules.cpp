#include "QuoteFixRules.h"

#include "Assignment.h"
#include "CharacterView.h"
#include "TextRules.h"
#include "ValueQuoting.h"

#include <QVarLengthArray>

namespace DotEnv::QuoteFixRules {

namespace {

struct PieceFix
{
    qsizetype offset = 0; // of the piece within its line
    qsizetype length = 0;
    QString key;
    QString replacement;
};

bool containsWhiteSpaceCharacter(QStringView text)
{
    const CharacterView characters(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (TextRules::isWhiteSpace(text[i].unicode()) && characters.isBoundary(i)) {
            return true;
        }
    }
    return false;
}

struct ValueParts
{
    QStringView bare;
    QString comment; // empty, or one blank followed by the comment from its "#" on
};

ValueParts splitOffComment(QStringView value)
{
    const qsizetype comment = CharacterView(value).indexOf(u" #");
    if (comment < 0) {
        return {value, {}};
    }
    return {TextRules::trimmed(value.first(comment)),
            u' ' + TextRules::trimmed(value.sliced(comment)).toString()};
}

QString displayedKey(QStringView beforeEquals)
{
    return TextRules::trimmed(Assignment::withoutExport(TextRules::trimmed(beforeEquals)))
        .toString();
}

std::optional<PieceFix> detectInPiece(QStringView piece)
{
    if (CharacterView(TextRules::trimmed(piece)).startsWith(u"#")) {
        return std::nullopt;
    }
    const qsizetype equals = CharacterView(piece).indexOf(u"=");
    if (equals < 0) {
        return std::nullopt;
    }
    const QStringView value = TextRules::trimmed(piece.sliced(equals + 1));
    const CharacterView valueCharacters(value);
    if (value.isEmpty() || valueCharacters.startsWith(u"\"") || valueCharacters.startsWith(u"'")) {
        return std::nullopt;
    }
    const ValueParts parts = splitOffComment(value);
    if (!containsWhiteSpaceCharacter(parts.bare)) {
        return std::nullopt;
    }
    const QString quotedValue = ValueQuoting::quoted(parts.bare);
    if (quotedValue == parts.bare) {
        return std::nullopt; // every program reads the blanks as part of the value already
    }
    // Accepting a fix must not change the value the line assigns. It would when the bare value's
    // first or last character fuses with a quote (a leading mark, a trailing prepended mark: the
    // quotes would stay in the value, and the fix be proposed again forever), or when the value
    // is written with escapes, which the reader keeps as they stand. The comment that a fix
    // keeps after the quotes is set aside on both sides.
    const qsizetype bareEnd = parts.bare.data() + parts.bare.size() - piece.data();
    const QStringView unfixed = piece.sliced(equals + 1, bareEnd - (equals + 1));
    if (Assignment::valueOf(quotedValue) != Assignment::valueOf(unfixed)) {
        return std::nullopt;
    }
    PieceFix fix;
    fix.length = piece.size();
    fix.key = displayedKey(piece.first(equals));
    fix.replacement = piece.first(equals + 1).toString() + quotedValue + parts.comment;
    return fix;
}

QString rebuiltLine(QStringView line, const QVarLengthArray<PieceFix, 2>& fixes)
{
    QString after;
    after.reserve(line.size() + 4 * fixes.size());
    qsizetype copied = 0;
    for (const PieceFix& fix : fixes) {
        after += line.sliced(copied, fix.offset - copied);
        after += fix.replacement;
        copied = fix.offset + fix.length;
    }
    after += line.sliced(copied);
    return after;
}

} // namespace

std::optional<QuoteFix> detect(int index, QStringView line)
{
    QVarLengthArray<PieceFix, 2> fixes;
    TextRules::forEachPiece(line, [&fixes](qsizetype offset, QStringView piece) {
        if (auto fix = detectInPiece(piece)) {
            fix->offset = offset;
            fixes.append(std::move(*fix));
        }
    });
    if (fixes.isEmpty()) {
        return std::nullopt;
    }
    return QuoteFix{index, fixes.front().key, line.toString(), rebuiltLine(line, fixes)};
}

} // namespace DotEnv::QuoteFixRules
