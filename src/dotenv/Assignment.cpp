/*
 * Takes one line of text apart into key and value without copying: the results are views into the
 * caller's text, which must outlive them. Reading trims the line, drops an export prefix, splits
 * at the equals sign, then trims and unquotes.
 */
#include "Assignment.h"

#include "CharacterView.h"
#include "TextRules.h"

namespace DotEnv::Assignment {

namespace {

constexpr QStringView exportPrefix = u"export ";

struct Split
{
    QStringView beforeEquals;
    QStringView afterEquals;
};

// Splits at the first "=" that is a character of its own.
std::optional<Split> splitAtEquals(QStringView text)
{
    // Later equals signs stay in the value: "A=B=C" splits into "A" and "B=C".
    const qsizetype equals = CharacterView(text).indexOf(u"=");
    if (equals < 0) {
        return std::nullopt;
    }
    return Split{text.first(equals), text.sliced(equals + 1)};
}

} // namespace

QStringView withoutExport(QStringView text)
{
    return CharacterView(text).startsWith(exportPrefix) ? text.sliced(exportPrefix.size()) : text;
}

std::optional<Parts> read(QStringView line)
{
    const QStringView trimmedLine = TextRules::trimmed(line);
    // Tested before the prefix is removed, so "export #A=1" is no comment and yields the key "#A".
    if (trimmedLine.isEmpty() || CharacterView(trimmedLine).startsWith(u"#")) {
        return std::nullopt;
    }
    const auto split = splitAtEquals(withoutExport(trimmedLine));
    if (!split) {
        return std::nullopt;
    }
    const QStringView key = TextRules::trimmed(split->beforeEquals);
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return Parts{key, valueOf(split->afterEquals)};
}

bool isQuoted(QStringView value)
{
    // Without this a lone quote would match as both its own start and end.
    if (value.size() < 2) {
        return false;
    }
    const QChar first = value.front();
    if (first != u'"' && first != u'\'') {
        return false;
    }
    const CharacterView characters(value);
    return characters.startsWith(QStringView(&first, 1)) &&
           characters.endsWith(QStringView(&first, 1));
}

QStringView unquoted(QStringView value)
{
    return isQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

QStringView valueOf(QStringView afterEquals)
{
    return unquoted(TextRules::trimmed(afterEquals));
}

std::optional<QStringView> definedKey(QStringView line)
{
    // Unlike read, this gives "#A" for "#A=1" and an empty key, not none, for "=x".
    const auto split = splitAtEquals(withoutExport(TextRules::trimmed(line)));
    if (!split) {
        return std::nullopt;
    }
    return TextRules::trimmed(split->beforeEquals);
}

} // namespace DotEnv::Assignment
