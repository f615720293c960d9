/*
 * Turns the raw text of an Exec value into arguments in three passes: string escapes are undone
 * over the whole value, the result is split at blanks outside double quotes, and `%%` is reduced
 * to `%` within each argument. The order matters, since quoting is read from unescaped text: a
 * quoted `x\\\\y` becomes `x\\y` in the first pass and `x\y` in the second. An open quote or a bad
 * percent sign gives no list at all, not a partial one.
 */
#include "DesktopExecReader.h"

#include <utility>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters escaped with a backslash inside double quotes.
bool isEscapedInQuotes(QChar c)
{
    return QStringView(u"\"`$\\").contains(c);
}

// Undoes the escapes of string values (\s \n \t \r \\); other backslashes stay as written.
QString unescapeStringValue(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape, so it is kept as text.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u's') {
            text += u' ';
        } else if (next == u'n') {
            text += u'\n';
        } else if (next == u't') {
            text += u'\t';
        } else if (next == u'r') {
            text += u'\r';
        } else if (next == u'\\') {
            text += u'\\';
        } else {
            text.append(u'\\').append(next);
        }
    }
    return text;
}

std::optional<QString> expandFieldCodes(QStringView argument)
{
    QString expanded;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            expanded += argument[i];
        } else if (i + 1 < argument.size() && argument[i + 1] == u'%') {
            expanded += u'%';
            ++i;
        } else {
            // A percent sign at the very end fails too: `50%%` gives `50%`, while `5%` gives none.
            return std::nullopt;
        }
    }
    return expanded;
}

} // namespace

std::optional<QStringList> readExecArguments(QStringView value)
{
    const QString text = unescapeStringValue(value);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < text.size() && isEscapedInQuotes(text[i + 1])) {
                current += text[++i];
            } else {
                current += c;
            }
        } else if (isBlank(c)) {
            if (inArgument) {
                arguments.append(std::exchange(current, QString()));
            }
            inArgument = false;
        } else {
            // Set before the quote is looked at, so `""` still yields an empty argument, and a
            // quote may open in mid-word: `a"b c"d` is the single argument `ab cd`.
            inArgument = true;
            if (c == u'"') {
                inQuotes = true;
            } else {
                current += c;
            }
        }
    }
    if (inQuotes) {
        return std::nullopt;
    }
    if (inArgument) {
        arguments.append(current);
    }

    for (QString& argument : arguments) {
        const std::optional<QString> expanded = expandFieldCodes(argument);
        if (!expanded) {
            return std::nullopt;
        }
        argument = *expanded;
    }
    return arguments;
}
