#include "ValueQuoting.h"

#include "Assignment.h"
#include "Disagreements.h"
#include "DotEnv.h"
#include "TextRules.h"

#include <algorithm>

namespace DotEnv::ValueQuoting {

namespace {

bool isSafeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) {
        return true;
    }
    return QStringView(u"_./:@+-,~%?&=").contains(c);
}

bool isSafe(QStringView value)
{
    return std::all_of(value.begin(), value.end(), isSafeCharacter);
}

// Line breaks other than LF and CR LF are escaped too, so that no written value ever breaks
// its line for any reader.
QStringView escapeFor(char16_t c)
{
    switch (c) {
    case u'\\':
        return u"\\\\";
    case u'"':
        return u"\\\"";
    case u'$':
        return u"\\$";
    case u'\n':
        return u"\\n";
    case u'\r':
        return u"\\r";
    case 0x0B:
        return u"\\v";
    case 0x0C:
        return u"\\f";
    case 0x85:
        return u"\\u0085";
    case 0x2028:
        return u"\\u2028";
    case 0x2029:
        return u"\\u2029";
    default:
        return {};
    }
}

QString doubleQuoted(QStringView value)
{
    QString result;
    result.reserve(value.size() + 8);
    result += u'"';
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') {
            continue; // a CR LF pair is written as one \n, by the LF that follows
        }
        const QStringView escape = escapeFor(c);
        if (escape.isEmpty()) {
            result += value[i];
        } else {
            result += escape;
        }
    }
    result += u'"';
    return result;
}

// Readers such as python-dotenv take "\\" and "\'" for escapes inside single quotes too: two
// backslashes in a row would lose one, and a final backslash would take the closing quote and
// everything up to the next single quote of the file, following lines included.
bool hasBackslashEscape(QStringView value)
{
    return value.endsWith(u'\\') || value.contains(u"\\\\");
}

// The form the rules give when no form is read alike everywhere.
QString ruleForm(QStringView value)
{
    if (isSafe(value)) {
        return value.toString();
    }
    // Any U+0027, even as the base of a longer cluster, would end a single-quoted value for
    // readers that work on bytes.
    if (!TextRules::containsNewline(value) && !value.contains(u'\'') &&
        !hasBackslashEscape(value)) {
        return u'\'' + value.toString() + u'\'';
    }
    return doubleQuoted(value);
}

// True when `quorvel run` and every modelled program read the written form as the value.
bool readAlikeEverywhere(const QString& form, const QString& value)
{
    const QString key = QStringLiteral("KEY");
    return Disagreements::programsMisreading(key + u'=' + form, key, value).isEmpty();
}

} // namespace

QString quoted(QStringView value)
{
    // An already quoted value that holds a line break is escaped like any other such value.
    if (Assignment::isQuoted(value) && !TextRules::containsNewline(value)) {
        return value.toString();
    }
    // The rules' form unless another one is read as the value by every program: only the value
    // bare or in quotes can be, since `quorvel run` decodes no escapes.
    const QString rules = ruleForm(value);
    const QString plain = value.toString();
    for (const QString& form : {rules, plain, u'\'' + plain + u'\'', u'"' + plain + u'"'}) {
        if (readAlikeEverywhere(form, plain)) {
            return form;
        }
    }
    return rules;
}

} // namespace DotEnv::ValueQuoting
