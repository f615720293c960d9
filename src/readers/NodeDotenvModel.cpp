#include "NodeDotenvModel.h"

#include "ReducedText.h"
#include "TextRules.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace DotEnv::NodeDotenvModel {

namespace {

// The rules of parse() in the npm package dotenv (version 18). It runs one regular expression
// over the whole text, which finds each assignment at a line start:
//     ^\s*(?:export\s+)?([\w.-]+)(?:\s*=\s*?|:\s+?)
//      (\s*'(?:\\'|[^'])*'|\s*"(?:\\"|[^"])*"|\s*`(?:\\`|[^`])*`|[^#\r\n]+)?\s*(?:#.*)?$
// then trims the value, takes one pair of outer quotes off each line of it, and decodes two
// escapes in a value that began with a double quote. The code below follows that expression,
// backtracking included, without running it.

struct CodeRange
{
    char16_t first;
    char16_t last;
};

// Blanks, as JavaScript's \s and trim() know them. The expression skips them before a key, after
// "export", around "=", before a quote and after a value, line breaks included: any of these
// parts may stand on a later line than the one before it.
constexpr CodeRange blanks[] = {
    {0x09, 0x0D},     {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
    {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
// Where "^" and "$" match and "." stops. CR LF and a lone CR have become LF before the reading.
constexpr char16_t lineEnds[] = {u'\n', 0x2028, 0x2029};
constexpr QStringView keyPunctuation = u"_.-"; // a key holds these, ASCII letters and digits
constexpr QStringView exportWord = u"export";  // skipped before a key when blanks follow it
constexpr char16_t equals = u'=';
constexpr char16_t colon = u':'; // "KEY: value", the colon right after the key, then a blank
// A value in quotes may run over lines. It ends at the first quote not preceded by a backslash,
// or, where that leaves more than blanks or a comment before the line end, at the last quote
// after a backslash that does not.
constexpr QStringView quotes = u"'\"`";
constexpr char16_t backslash = u'\\';
constexpr char16_t comment = u'#'; // after a bare value or a closing quote, to the line end
// A bare value runs to a comment or an LF; a line end other than LF does not end it.
constexpr char16_t bareValueEnd = u'\n';

struct Escape
{
    QStringView written;
    QStringView read;
};

// Only in a value that starts with a double quote once trimmed, closed or not:
constexpr char16_t escapingQuote = u'"';
constexpr Escape escapes[] = {{u"\\n", u"\n"}, {u"\\r", u"\r"}};
// Assigning a string to this key of a JavaScript object sets nothing.
constexpr QStringView inertKey = u"__proto__";
// No expansion of "$NAME", no errors: a line the expression does not find is passed over.

// A character of a short set, without a library call for every character of the text.
bool isOneOf(QStringView set, char16_t c)
{
    for (qsizetype i = 0; i < set.size(); ++i) {
        if (set[i] == c) {
            return true;
        }
    }
    return false;
}

qsizetype quoteKind(char16_t c)
{
    for (qsizetype kind = 0; kind < quotes.size(); ++kind) {
        if (quotes[kind] == c) {
            return kind;
        }
    }
    return -1;
}

bool isBlank(char16_t c)
{
    if (c > u' ' && c < 0xA0) {
        return false;
    }
    return std::any_of(std::begin(blanks), std::end(blanks),
                       [c](CodeRange range) { return c >= range.first && c <= range.last; });
}

bool isLineEnd(char16_t c)
{
    return std::find(std::begin(lineEnds), std::end(lineEnds), c) != std::end(lineEnds);
}

bool isKeyCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           isOneOf(keyPunctuation, c);
}

// CR LF becomes LF, and a CR alone becomes LF too.
ReducedText withLineFeeds(QStringView text)
{
    return ReducedText(text, u'\r', [](QStringView all, qsizetype i) -> std::optional<char16_t> {
        if (i + 1 < all.size() && all[i + 1] == u'\n') {
            return std::nullopt;
        }
        return u'\n';
    });
}

// What the expression's tail "\s*(?:#.*)?$" takes after a value.
struct Tail
{
    qsizetype end = 0;         // where the match ends
    qsizetype commentEnd = -1; // the end of a comment on the value's own line
};

// One assignment the expression finds, in offsets of the text with LF line ends.
struct Found
{
    qsizetype lineFrom = 0; // the first character after the line start's blanks
    qsizetype keyFrom = 0;
    qsizetype keyTo = 0;
    qsizetype valueFrom = 0; // the value as the expression takes it, before trimming
    qsizetype valueTo = 0;
    Tail tail;
    ReadingRules rules;
};

class Matcher
{
public:
    explicit Matcher(QStringView text) : m_text(text), m_size(text.size()) {}

    // The assignment the expression finds at this position, after a line start's blanks.
    std::optional<Found> at(qsizetype from) const
    {
        if (const auto afterExport = exportedKeyAt(from)) {
            if (auto found = assignmentAt(*afterExport)) {
                found->lineFrom = from;
                found->rules |= exportRules(from + exportWord.size(), *afterExport);
                return found;
            }
        }
        if (from < m_size && isKeyCharacter(codeAt(from))) {
            return assignmentAt(from);
        }
        return std::nullopt;
    }

    qsizetype skipBlanks(qsizetype i) const
    {
        while (i < m_size && isBlank(codeAt(i))) {
            ++i;
        }
        return i;
    }

private:
    char16_t codeAt(qsizetype i) const { return m_text[i].unicode(); }

    std::optional<qsizetype> exportedKeyAt(qsizetype from) const
    {
        const qsizetype blanksFrom = from + exportWord.size();
        if (!m_text.sliced(from).startsWith(exportWord) || blanksFrom >= m_size ||
            !isBlank(codeAt(blanksFrom))) {
            return std::nullopt;
        }
        const qsizetype key = skipBlanks(blanksFrom);
        if (key >= m_size || !isKeyCharacter(codeAt(key))) {
            return std::nullopt;
        }
        return key;
    }

    // "export" and one space take the prefix off for most readers; other blanks may not.
    ReadingRules exportRules(qsizetype blanksFrom, qsizetype blanksTo) const
    {
        return areTrimmable(blanksFrom, blanksTo) && codeAt(blanksFrom) == u' '
                   ? ReadingRules()
                   : ReadingRules(ReadingRule::keyForm);
    }

    bool areTrimmable(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to; ++i) {
            if (!TextRules::isTrimmable(codeAt(i))) {
                return false;
            }
        }
        return true;
    }

    std::optional<Found> assignmentAt(qsizetype keyFrom) const
    {
        qsizetype keyTo = keyFrom;
        while (keyTo < m_size && isKeyCharacter(codeAt(keyTo))) {
            ++keyTo;
        }
        Found found;
        found.lineFrom = keyFrom;
        found.keyFrom = keyFrom;
        found.keyTo = keyTo;
        const qsizetype beforeEquals = skipBlanks(keyTo);
        if (beforeEquals < m_size && codeAt(beforeEquals) == equals) {
            if (!areTrimmable(keyTo, beforeEquals)) {
                found.rules |= ReadingRule::keyForm;
            }
            readValue(beforeEquals + 1, found);
            return found;
        }
        if (keyTo + 1 < m_size && codeAt(keyTo) == colon && isBlank(codeAt(keyTo + 1))) {
            found.rules |= ReadingRule::keyForm;
            readValue(keyTo + 2, found);
            return found;
        }
        return std::nullopt;
    }

    // The group's alternatives in their order: a quoted value, a bare one, none.
    void readValue(qsizetype from, Found& found) const
    {
        found.valueFrom = from;
        if (quotedValue(from, found)) {
            return;
        }
        qsizetype to = from;
        while (to < m_size && codeAt(to) != comment && codeAt(to) != bareValueEnd) {
            ++to;
        }
        found.valueTo = to;
        found.tail = *tailAt(to); // after a bare value or none, the tail always fits
    }

    bool quotedValue(qsizetype from, Found& found) const
    {
        const qsizetype opening = skipBlanks(from);
        if (opening >= m_size || quoteKind(codeAt(opening)) < 0) {
            return false;
        }
        const char16_t quote = codeAt(opening);
        std::vector<qsizetype> closings; // in the order the expression tries them
        std::vector<qsizetype> afterBackslash;
        for (qsizetype i = opening + 1; i < m_size; ++i) {
            if (codeAt(i) != quote) {
                continue;
            }
            if (codeAt(i - 1) != backslash) {
                closings.push_back(i);
                break;
            }
            afterBackslash.push_back(i);
        }
        closings.insert(closings.end(), afterBackslash.rbegin(), afterBackslash.rend());
        for (const qsizetype closing : closings) {
            if (const auto tail = tailAt(closing + 1)) {
                found.valueTo = closing + 1;
                found.tail = *tail;
                return true;
            }
        }
        return false;
    }

    std::optional<Tail> tailAt(qsizetype from) const
    {
        qsizetype lastLineEnd = -1;
        qsizetype i = from;
        for (; i < m_size && isBlank(codeAt(i)); ++i) {
            if (isLineEnd(codeAt(i))) {
                lastLineEnd = i;
            }
        }
        if (i < m_size && codeAt(i) == comment) {
            qsizetype end = i;
            while (end < m_size && !isLineEnd(codeAt(end))) {
                ++end;
            }
            return Tail{end, lastLineEnd < 0 ? end : -1};
        }
        if (i == m_size) {
            return Tail{m_size};
        }
        if (lastLineEnd >= 0) {
            return Tail{lastLineEnd};
        }
        return std::nullopt;
    }

    QStringView m_text;
    qsizetype m_size;
};

QStringView jsTrimmed(QStringView text, ReadingRules& rules)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from].unicode())) {
        ++from;
    }
    while (to > from && isBlank(text[to - 1].unicode())) {
        --to;
    }
    const auto readOtherwise = [](QChar c) {
        return !TextRules::isTrimmable(c.unicode()) && c != u'\n';
    };
    if (std::any_of(text.begin(), text.begin() + from, readOtherwise) ||
        std::any_of(text.begin() + to, text.end(), readOtherwise)) {
        rules |= ReadingRule::blanks;
    }
    return text.sliced(from, to - from);
}

// Takes a pair of quotes off every line of the value that starts with a quote and whose same
// quote ends the value or a later line, the last such one; what lies between is kept whole.
QString withoutQuotePairs(QStringView value, ReadingRules& rules)
{
    qsizetype lastClosing[std::size(quotes)] = {-1, -1, -1};
    for (qsizetype i = 1; i < value.size(); ++i) {
        const qsizetype kind = quoteKind(value[i].unicode());
        if (kind >= 0 && (i + 1 == value.size() || isLineEnd(value[i + 1].unicode()))) {
            lastClosing[kind] = i;
        }
    }
    QString result;
    qsizetype copied = 0;
    bool outerPairOnly = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const bool lineStart = i == 0 || isLineEnd(value[i - 1].unicode());
        const qsizetype kind = quoteKind(value[i].unicode());
        if (!lineStart || i < copied || kind < 0 || lastClosing[kind] <= i) {
            continue;
        }
        result += value.sliced(copied, i - copied);
        result += value.sliced(i + 1, lastClosing[kind] - i - 1);
        outerPairOnly = i == 0 && lastClosing[kind] == value.size() - 1 && value[i] != u'`';
        copied = lastClosing[kind] + 1;
    }
    result += value.sliced(copied);
    const bool quoted = !value.isEmpty() && quoteKind(value.front().unicode()) >= 0;
    if ((quoted || copied > 0) && !outerPairOnly) {
        rules |= ReadingRule::quoteKept;
    }
    return result;
}

QString decoded(QString value, ReadingRules& rules)
{
    if (!value.contains(backslash)) {
        return value;
    }
    const QString before = value;
    for (const Escape& escape : escapes) {
        value.replace(escape.written.data(), escape.written.size(), escape.read.data(),
                      escape.read.size());
    }
    if (value != before) {
        rules |= ReadingRule::escape;
    }
    return value;
}

QString valueOf(QStringView written, ReadingRules& rules)
{
    const QStringView trimmed = jsTrimmed(written, rules);
    QString value = withoutQuotePairs(trimmed, rules);
    if (trimmed.startsWith(escapingQuote)) {
        value = decoded(std::move(value), rules);
    }
    return value;
}

qsizetype lineStartOf(QStringView text, qsizetype offset)
{
    while (offset > 0 && !isLineEnd(text[offset - 1].unicode())) {
        --offset;
    }
    return offset;
}

qsizetype lineEndOf(QStringView text, qsizetype offset)
{
    while (offset < text.size() && !isLineEnd(text[offset].unicode())) {
        ++offset;
    }
    return offset;
}

// The first position from `from` on where "^" matches.
qsizetype nextLineStart(QStringView text, qsizetype from)
{
    if (from == 0 || (from <= text.size() && isLineEnd(text[from - 1].unicode()))) {
        return from;
    }
    return lineEndOf(text, from) + 1;
}

ReadEntry entryOf(const ReducedText& source, const Found& found)
{
    const QStringView text = source.text();
    ReadEntry entry;
    entry.rules = found.rules;
    const qsizetype end = found.tail.commentEnd >= 0 ? found.tail.commentEnd : found.valueTo;
    entry.start = source.originOf(lineStartOf(text, found.lineFrom));
    entry.end = source.originOf(end);
    entry.key = text.sliced(found.keyFrom, found.keyTo - found.keyFrom).toString();
    entry.value =
        valueOf(text.sliced(found.valueFrom, found.valueTo - found.valueFrom), entry.rules);
    if (found.tail.commentEnd >= 0) {
        entry.rules |= ReadingRule::inlineComment;
    }
    if (TextRules::containsNewline(text.sliced(found.keyFrom, found.valueTo - found.keyFrom))) {
        entry.rules |= ReadingRule::multiLine;
    }
    if (entry.key == inertKey) {
        entry.outcome = ReadOutcome::ignored;
        entry.value.clear();
        entry.rules |= ReadingRule::keyForm;
    }
    return entry;
}

ReadEntry passedOver(const ReducedText& source, qsizetype at)
{
    const QStringView text = source.text();
    return {source.originOf(lineStartOf(text, at)),
            source.originOf(lineEndOf(text, at)),
            {},
            ReadOutcome::ignored,
            {},
            ReadingRule::keyForm};
}

} // namespace

Reading read(QStringView text, const Environment&)
{
    const ReducedText source = withLineFeeds(text);
    const QStringView lines = source.text();
    const Matcher matcher(lines);
    Reading reading;
    qsizetype lineStart = 0;
    while (lineStart < lines.size()) {
        const qsizetype from = matcher.skipBlanks(lineStart);
        if (const auto found = matcher.at(from)) {
            reading.entries.append(entryOf(source, *found));
            lineStart = nextLineStart(lines, found->tail.end);
            continue;
        }
        if (from < lines.size() && lines[from] != comment) {
            reading.entries.append(passedOver(source, from));
        }
        lineStart = lineEndOf(lines, from) + 1;
    }
    return reading;
}

} // namespace DotEnv::NodeDotenvModel
