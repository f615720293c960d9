#include "PythonDotenvModel.h"

#include "Assignment.h"
#include "TextRules.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace DotEnv::PythonDotenvModel {

namespace {

// python-dotenv 0.21 as dotenv_values(path) reads a file (its parser.py, variables.py, main.py):
// - The file is read as text, so CR LF and a lone CR are LF before anything else happens.
// - Blanks are the characters of Python's str.isspace() (the table below). Before a key they
//   include line breaks: blank lines and indentation are skipped.
// - "export" followed by blanks is skipped before the key.
// - A key is '…' (any characters but "'", lines included), or a run of characters that are
//   neither blank, "=" nor "#". A key without "=" reads as None: load_dotenv sets nothing, the
//   key's earlier value is dropped, and an expansion of it gives "".
// - Blanks around "=" are skipped. A value in quotes goes on over lines until its closing quote;
//   a backslash may hide that quote, and the escapes of the table are decoded. After the closing
//   quote only blanks and a "#" comment may follow.
// - An unquoted value is the rest of the line; blanks and a "#" begin a comment; trailing
//   blanks are stripped.
// - A binding that does not parse is reported and skipped from where the parse stopped to the
//   end of that line; the next binding begins on the following line.
// - Every value, quoted in either quotes or not, has "${NAME}" and "${NAME:-DEFAULT}" replaced by
//   the file's own last value of NAME so far, else the environment's, else DEFAULT, else "".
//   "$NAME" stays as written.

struct Escape
{
    char16_t written; // the character after the backslash
    char16_t meaning;
};

constexpr Escape singleQuoteEscapes[] = {{u'\\', u'\\'}, {u'\'', u'\''}};
constexpr Escape doubleQuoteEscapes[] = {
    {u'\\', u'\\'}, {u'\'', u'\''}, {u'"', u'"'},  {u'a', u'\a'}, {u'b', u'\b'},
    {u'f', u'\f'},  {u'n', u'\n'},  {u'r', u'\r'}, {u't', u'\t'}, {u'v', u'\v'}};

struct QuoteRule
{
    char16_t quote;
    std::span<const Escape> escapes;
};

constexpr QuoteRule quoteRules[] = {{u'\'', singleQuoteEscapes}, {u'"', doubleQuoteEscapes}};

constexpr char16_t equalsSign = u'=';
constexpr char16_t commentStart = u'#';
constexpr char16_t keyQuote = u'\'';
constexpr char16_t escapeStart = u'\\';
constexpr char16_t byteOrderMark = u'\uFEFF'; // read as a character of the first key
constexpr QStringView exportWord = u"export";
constexpr QStringView expansionOpen = u"${";
constexpr char16_t expansionClose = u'}';
constexpr char16_t defaultSeparator = u':'; // followed by '-'
constexpr char16_t defaultMark = u'-';

// str.isspace() in Python 3.11.
constexpr char16_t pythonBlanks[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                     0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                     0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                     0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool isBlank(char16_t c)
{
    if (c <= 0x20) {
        return (c >= 0x09 && c <= 0x0D) || c >= 0x1C;
    }
    if (c < 0x85 || c > 0x3000) {
        return false;
    }
    return std::find(std::begin(pythonBlanks), std::end(pythonBlanks), c) != std::end(pythonBlanks);
}

// A blank within a line.
bool isInlineBlank(char16_t c)
{
    return c != u'\n' && isBlank(c);
}

// The text as Python's universal newlines hand it to the parser, and where each of its
// characters stood in the text as written.
struct TextRead
{
    QStringView written;
    QString converted;              // the text, when it had line ends to convert
    std::vector<qsizetype> origins; // for each character of `converted`, and one past its end

    QStringView text() const { return origins.empty() ? written : QStringView(converted); }
    qsizetype originOf(qsizetype at) const
    {
        return origins.empty() ? at : origins[std::size_t(at)];
    }
};

void convertLineEnds(TextRead& read)
{
    const QStringView written = read.written;
    read.converted.reserve(written.size());
    read.origins.reserve(std::size_t(written.size()) + 1);
    for (qsizetype i = 0; i < written.size(); ++i) {
        read.origins.push_back(i);
        if (written[i] == u'\r') {
            read.converted.append(u'\n');
            if (i + 1 < written.size() && written[i + 1] == u'\n') {
                ++i;
            }
        } else {
            read.converted.append(written[i]);
        }
    }
    read.origins.push_back(written.size());
}

// One statement of the file as the parser reads it, before expansion.
struct Binding
{
    qsizetype lineStart = 0; // where the line of its first character begins
    qsizetype end = 0;       // past the last character it took
    std::optional<QString> key;
    std::optional<QString> value; // none for a key without "="
    bool error = false;
    bool comment = false; // a line that is a comment and nothing else
    ReadingRules rules;
};

class Cursor
{
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    qsizetype at() const { return m_at; }
    void moveTo(qsizetype at) { m_at = at; }
    char16_t peek() const { return atEnd() ? char16_t(0) : m_text[m_at].unicode(); }
    bool peekIs(char16_t c) const { return !atEnd() && m_text[m_at] == c; }
    QStringView text() const { return m_text; }

    // Skips blanks; true when one of them is no blank to `quorvel run`.
    bool skipBlanks(bool acrossLines)
    {
        bool unusual = false;
        while (!atEnd() && (acrossLines ? isBlank(peek()) : isInlineBlank(peek()))) {
            unusual |= peek() != u'\n' && !TextRules::isTrimmable(peek());
            ++m_at;
        }
        return unusual;
    }

    qsizetype endOfLine() const
    {
        const qsizetype lineBreak = m_text.indexOf(u'\n', m_at);
        return lineBreak < 0 ? m_text.size() : lineBreak;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

qsizetype lineStartBefore(QStringView text, qsizetype at)
{
    const qsizetype lineBreak = at == 0 ? -1 : text.lastIndexOf(u'\n', at - 1);
    return lineBreak + 1;
}

bool skipExport(Cursor& cursor)
{
    const qsizetype start = cursor.at();
    const QStringView rest = cursor.text().sliced(start);
    if (!rest.startsWith(exportWord) || rest.size() <= exportWord.size() ||
        !isInlineBlank(rest[exportWord.size()].unicode())) {
        return false;
    }
    cursor.moveTo(start + exportWord.size());
    cursor.skipBlanks(false);
    return true;
}

// The key, none for a comment; false when there is no key the parser can take.
bool readKey(Cursor& cursor, Binding& binding)
{
    if (cursor.peekIs(commentStart)) {
        return true;
    }
    const QStringView text = cursor.text();
    const qsizetype start = cursor.at();
    if (cursor.peekIs(keyQuote)) {
        const qsizetype closing = text.indexOf(keyQuote, start + 1);
        if (closing <= start + 1) {
            return false;
        }
        binding.key = text.sliced(start + 1, closing - start - 1).toString();
        binding.rules |= ReadingRule::keyForm;
        if (binding.key->contains(u'\n')) {
            binding.rules |= ReadingRule::multiLine;
        }
        cursor.moveTo(closing + 1);
        return true;
    }
    qsizetype end = start;
    while (end < text.size() && text[end] != equalsSign && text[end] != commentStart &&
           !isBlank(text[end].unicode())) {
        ++end;
    }
    if (end == start) {
        return false;
    }
    binding.key = text.sliced(start, end - start).toString();
    if (binding.key->startsWith(byteOrderMark)) {
        binding.rules |= ReadingRule::keyForm;
    }
    cursor.moveTo(end);
    return true;
}

// Where the quoted value that begins after `open` closes: at the first quote no backslash hides;
// failing that, the parser's backtracking settles on the last hidden quote of the text.
qsizetype closingQuote(QStringView text, qsizetype open, qsizetype lastHiddenQuote)
{
    const char16_t quote = text[open].unicode();
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == escapeStart && i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
        } else if (text[i] == quote) {
            return i;
        }
    }
    return lastHiddenQuote > open + 1 ? lastHiddenQuote : -1;
}

QString decoded(QStringView raw, std::span<const Escape> escapes, ReadingRules& rules)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == escapeStart && i + 1 < raw.size()) {
            const auto escape = std::find_if(escapes.begin(), escapes.end(), [&](const Escape& e) {
                return raw[i + 1] == e.written;
            });
            if (escape != escapes.end()) {
                value.append(escape->meaning);
                rules |= ReadingRule::escape;
                ++i;
                continue;
            }
        }
        value.append(raw[i]);
    }
    return value;
}

struct HiddenQuotes
{
    qsizetype single = -1;
    qsizetype twin = -1;
};

// The last quote of each kind that follows a backslash.
HiddenQuotes lastHiddenQuotes(QStringView text)
{
    HiddenQuotes last;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i - 1] == escapeStart) {
            if (text[i] == u'\'') {
                last.single = i;
            } else if (text[i] == u'"') {
                last.twin = i;
            }
        }
    }
    return last;
}

bool readQuotedValue(Cursor& cursor, const QuoteRule& rule, const HiddenQuotes& hidden,
                     Binding& binding)
{
    const QStringView text = cursor.text();
    const qsizetype open = cursor.at();
    const qsizetype close =
        closingQuote(text, open, rule.quote == u'"' ? hidden.twin : hidden.single);
    if (close < 0) {
        return false;
    }
    const QStringView raw = text.sliced(open + 1, close - open - 1);
    if (raw.contains(u'\n')) {
        binding.rules |= ReadingRule::multiLine;
    }
    binding.value = decoded(raw, rule.escapes, binding.rules);
    cursor.moveTo(close + 1);
    return true;
}

// The position at which a comment cuts an unquoted value: the blanks before the first "#" that
// follows a blank.
qsizetype commentCut(QStringView part)
{
    for (qsizetype i = 1; i < part.size(); ++i) {
        if (part[i] == commentStart && isBlank(part[i - 1].unicode())) {
            qsizetype cut = i - 1;
            while (cut > 0 && isBlank(part[cut - 1].unicode())) {
                --cut;
            }
            return cut;
        }
    }
    return -1;
}

void readUnquotedValue(Cursor& cursor, Binding& binding)
{
    const qsizetype start = cursor.at();
    const qsizetype end = cursor.endOfLine();
    QStringView part = cursor.text().sliced(start, end - start);
    if (const qsizetype cut = commentCut(part); cut >= 0) {
        part = part.first(cut);
        binding.rules |= ReadingRule::inlineComment;
    }
    qsizetype kept = part.size();
    while (kept > 0 && isBlank(part[kept - 1].unicode())) {
        if (!TextRules::isTrimmable(part[kept - 1].unicode())) {
            binding.rules |= ReadingRule::blanks;
        }
        --kept;
    }
    binding.value = part.first(kept).toString();
    cursor.moveTo(end);
}

bool readValue(Cursor& cursor, const HiddenQuotes& hidden, Binding& binding)
{
    for (const QuoteRule& rule : quoteRules) {
        if (cursor.peekIs(rule.quote)) {
            return readQuotedValue(cursor, rule, hidden, binding);
        }
    }
    if (cursor.atEnd() || cursor.peekIs(u'\n')) {
        binding.value = QString();
        return true;
    }
    readUnquotedValue(cursor, binding);
    return true;
}

// A "#" comment, then the end of the line.
bool readLineEnd(Cursor& cursor, Binding& binding)
{
    cursor.skipBlanks(false);
    if (cursor.peekIs(commentStart)) {
        if (binding.value) {
            binding.rules |= ReadingRule::inlineComment;
        }
        cursor.moveTo(cursor.endOfLine());
    }
    if (cursor.atEnd()) {
        return true;
    }
    if (!cursor.peekIs(u'\n')) {
        return false;
    }
    cursor.moveTo(cursor.at() + 1);
    return true;
}

bool readStatement(Cursor& cursor, const HiddenQuotes& hidden, Binding& binding)
{
    const bool exported = skipExport(cursor);
    if (!readKey(cursor, binding)) {
        binding.rules |= ReadingRule::keyForm;
        return false;
    }
    binding.comment = !binding.key && !exported;
    if (cursor.skipBlanks(false)) {
        binding.rules |= ReadingRule::blanks;
    }
    if (cursor.peekIs(equalsSign)) {
        cursor.moveTo(cursor.at() + 1);
        if (cursor.skipBlanks(false)) {
            binding.rules |= ReadingRule::blanks;
        }
        if (!readValue(cursor, hidden, binding)) {
            return false;
        }
    }
    if (!readLineEnd(cursor, binding)) {
        if (!binding.value && binding.key) {
            binding.rules |= ReadingRule::keyForm;
        }
        return false;
    }
    return true;
}

qsizetype endBeforeLineBreak(QStringView text, qsizetype start, qsizetype end)
{
    while (end > start && text[end - 1] == u'\n') {
        --end;
    }
    return end;
}

// The next binding, from the cursor on; none when only blanks are left.
std::optional<Binding> readBinding(Cursor& cursor, const HiddenQuotes& hidden)
{
    cursor.skipBlanks(true);
    if (cursor.atEnd()) {
        return std::nullopt;
    }
    Binding binding;
    const qsizetype start = cursor.at();
    binding.lineStart = lineStartBefore(cursor.text(), start);
    if (!readStatement(cursor, hidden, binding)) {
        binding.error = true;
        binding.key.reset();
        binding.value.reset();
        binding.comment = false;
        const qsizetype lineEnd = cursor.endOfLine();
        cursor.moveTo(lineEnd < cursor.text().size() ? lineEnd + 1 : lineEnd);
    }
    binding.end = endBeforeLineBreak(cursor.text(), start, cursor.at());
    return binding;
}

// The values the file has set so far; a key without "=" holds none.
using FileValues = QHash<QString, std::optional<QString>>;

QString resolved(const QString& name, const std::optional<QString>& defaultValue,
                 const FileValues& fileValues, const Environment& environment)
{
    if (const auto own = fileValues.constFind(name); own != fileValues.constEnd()) {
        return own->value_or(QString());
    }
    if (const auto inherited = environment.constFind(name); inherited != environment.constEnd()) {
        return *inherited;
    }
    return defaultValue.value_or(QString());
}

// For each position, the first "}" at or after it, and the first "}" or ":" at or after it, so
// that many unclosed "${" cost no more than one pass.
struct Stops
{
    std::vector<qsizetype> close;
    std::vector<qsizetype> nameEnd;
};

Stops stopsOf(QStringView value)
{
    const auto size = std::size_t(value.size());
    Stops stops{std::vector<qsizetype>(size + 1, -1), std::vector<qsizetype>(size + 1, -1)};
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        const auto at = std::size_t(i);
        const char16_t c = value[i].unicode();
        stops.close[at] = c == expansionClose ? i : stops.close[at + 1];
        stops.nameEnd[at] =
            (c == expansionClose || c == defaultSeparator) ? i : stops.nameEnd[at + 1];
    }
    return stops;
}

struct Reference
{
    qsizetype end = 0; // past its "}"
    QString name;
    std::optional<QString> defaultValue;
};

std::optional<Reference> referenceAt(QStringView value, qsizetype at, const Stops& stops)
{
    if (!value.sliced(at).startsWith(expansionOpen)) {
        return std::nullopt;
    }
    const qsizetype nameStart = at + expansionOpen.size();
    const qsizetype nameEnd = stops.nameEnd[std::size_t(nameStart)];
    if (nameEnd < 0) {
        return std::nullopt;
    }
    Reference reference{nameEnd + 1, value.sliced(nameStart, nameEnd - nameStart).toString(), {}};
    if (value[nameEnd] == expansionClose) {
        return reference;
    }
    if (nameEnd + 1 >= value.size() || value[nameEnd + 1] != defaultMark) {
        return std::nullopt;
    }
    const qsizetype close = stops.close[std::size_t(nameEnd + 2)];
    if (close < 0) {
        return std::nullopt;
    }
    reference.defaultValue = value.sliced(nameEnd + 2, close - nameEnd - 2).toString();
    reference.end = close + 1;
    return reference;
}

QString expanded(const QString& value, const FileValues& fileValues, const Environment& environment,
                 ReadingRules& rules)
{
    if (!value.contains(expansionOpen)) {
        return value;
    }
    const Stops stops = stopsOf(value);
    QString result;
    qsizetype at = 0;
    while (at < value.size()) {
        if (const auto reference = referenceAt(value, at, stops)) {
            result += resolved(reference->name, reference->defaultValue, fileValues, environment);
            rules |= ReadingRule::expansion;
            at = reference->end;
        } else {
            result += value[at];
            ++at;
        }
    }
    return result;
}

// The key a reader of the line as written would take it for, so that an error is shown under it.
QString keyOfLine(QStringView written, qsizetype lineStart)
{
    qsizetype lineEnd = written.indexOf(u'\n', lineStart);
    if (lineEnd < 0) {
        lineEnd = written.size();
    }
    const auto key = Assignment::definedKey(written.sliced(lineStart, lineEnd - lineStart));
    return key ? key->toString() : QString();
}

// A key written alone takes away the values the file gave it before: python-dotenv then holds
// None for it, which load_dotenv does not set.
void dropValuesBeforeLoneKeys(QList<ReadEntry>& entries)
{
    QSet<QString> loneLater;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->outcome == ReadOutcome::ignored && !entry->key.isEmpty()) {
            loneLater.insert(entry->key);
        } else if (entry->outcome == ReadOutcome::value && loneLater.contains(entry->key)) {
            entry->outcome = ReadOutcome::ignored;
            entry->value.clear();
        }
    }
}

ReadEntry entryOf(const Binding& binding, const TextRead& read)
{
    ReadEntry entry;
    entry.start = read.originOf(binding.lineStart);
    entry.end = binding.end > binding.lineStart ? read.originOf(binding.end - 1) + 1 : entry.start;
    entry.rules = binding.rules;
    if (binding.error) {
        entry.outcome = ReadOutcome::error;
        entry.key = keyOfLine(read.written, entry.start);
        return entry;
    }
    entry.key = binding.key.value_or(QString());
    entry.outcome = binding.value ? ReadOutcome::value : ReadOutcome::ignored;
    return entry;
}

} // namespace

Reading read(QStringView text, const Environment& environment)
{
    TextRead asRead{text, {}, {}};
    if (text.contains(u'\r')) {
        convertLineEnds(asRead);
    }
    const HiddenQuotes hidden = lastHiddenQuotes(asRead.text());
    const bool expands = asRead.text().contains(expansionOpen);
    Cursor cursor(asRead.text());
    Reading reading;
    // Each entry begins on a line of its own.
    reading.entries.reserve(asRead.text().count(u'\n') + 1);
    FileValues fileValues;
    bool loneKeys = false;
    while (const auto binding = readBinding(cursor, hidden)) {
        if (binding->comment) {
            continue;
        }
        ReadEntry entry = entryOf(*binding, asRead);
        if (binding->key && binding->value) {
            entry.value = expands ? expanded(*binding->value, fileValues, environment, entry.rules)
                                  : *binding->value;
            if (expands) {
                fileValues.insert(entry.key, entry.value);
            }
        } else if (binding->key) {
            loneKeys = true;
            if (expands) {
                fileValues.insert(entry.key, std::nullopt);
            }
        }
        reading.entries.append(std::move(entry));
    }
    if (loneKeys) {
        dropValuesBeforeLoneKeys(reading.entries);
    }
    return reading;
}

} // namespace DotEnv::PythonDotenvModel
