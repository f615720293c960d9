#pragma once

#include <QStringView>
#include <optional>

// One line as the reader sees it (a piece of text between two newline characters).
namespace DotEnv::Assignment {

struct Parts
{
    QStringView key;   // trimmed, never empty
    QStringView value; // trimmed, outer quotes removed
};

// The assignment a line makes; none for blank and comment lines, lines without "=" and lines
// with an empty key.
std::optional<Parts> read(QStringView line);

// At least two characters, the first a single or double quote and the last the same quote.
bool isQuoted(QStringView value);
// The value without its pair of outer quotes, or the value itself when it has none.
QStringView unquoted(QStringView value);

// The value a line assigns, read from the text after its "=": trimmed, outer quotes removed.
QStringView valueOf(QStringView afterEquals);

// The key a line defines for replacement: comments get no special treatment here. None when
// the line has no "=".
std::optional<QStringView> definedKey(QStringView line);

// The text with one leading "export " (the word and exactly one blank) removed.
QStringView withoutExport(QStringView text);

} // namespace DotEnv::Assignment
