#include "NodeEnvFileModel.h"

#include "ReducedText.h"
#include "TextRules.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace DotEnv::NodeEnvFileModel {

namespace {

// The rules of `node --env-file` as Node 20.20 has them, whose parser util.parseEnv shares. It
// walks the whole text rather than its lines: a key is everything before the next "=", line breaks
// included, and a line that has no "=" joins the key of the next one.
struct Rules
{
    char16_t removed;         // taken out of the whole text before anything else (CR)
    char16_t blank;           // the only character trimmed, at the ends of keys and values
    char16_t lineBreak;       // ends a value that is not quoted
    char16_t equals;          // the first one ends the key; none left: the reading stops
    char16_t comment;         // first on a line: the line is skipped; in a bare value: ends it
    QStringView exportPrefix; // taken off the key exactly as written, nothing trimmed after it
    QStringView quotes;       // a value that starts with one ends at the next one, lines over;
                              // a backslash does not escape it; the rest of its line is dropped
    char16_t escapingQuote;   // only inside this quote "\n" (backslash n) becomes a line break
    QStringView lineEscape;   // the only escape
};

constexpr Rules rules{u'\r', u' ', u'\n', u'=', u'#', u"export ", u"\"'`", u'"', u"\\n"};

// Further rules of the parser, in the code below as they are too irregular for the table:
// - an empty key stops the reading: nothing after it is read; but a key of spaces alone on a
//   later line is read as the line break before it;
// - a quote that never closes keeps the opening quote in a value that runs to the line end,
//   untrimmed; on the last line it sets nothing, and the reading goes on from the quote;
// - the last line is read like the others, but a value closed by its quote ends the reading.
// Then node puts the variables into its environment through C strings, so a NUL ends a name or
// a value, and a variable the environment already has keeps its value. No expansion, no errors.
constexpr char16_t cStringEnd = u'\0';

ReducedText withoutRemoved(QStringView text)
{
    return ReducedText(text, rules.removed,
                       [](QStringView, qsizetype) -> std::optional<char16_t> { return {}; });
}

// One assignment as the parser finds it, in offsets of the text without CR.
struct Found
{
    qsizetype from = 0; // the key's first character
    qsizetype to = 0;   // the end of the last line it took
    QString key;
    QString value;
    ReadingRules rules;
    bool stored = true; // false where the parser drops it
};

class Parser
{
public:
    explicit Parser(QStringView text) : m_text(text), m_end(text.size())
    {
        while (m_end > 0 && m_text[m_end - 1] == rules.blank) {
            --m_end;
        }
        m_at = skipBlanks(0, m_end);
    }

    std::vector<Found> run()
    {
        while (m_at < m_end && step()) {
        }
        return std::move(m_found);
    }

    // Where the reading stopped: nothing from there on was read.
    qsizetype stoppedAt() const { return m_at; }

private:
    qsizetype skipBlanks(qsizetype from, qsizetype to) const
    {
        while (from < to && m_text[from] == rules.blank) {
            ++from;
        }
        return from;
    }

    qsizetype trimEnd(qsizetype from, qsizetype to) const
    {
        while (to > from && m_text[to - 1] == rules.blank) {
            --to;
        }
        return to;
    }

    qsizetype find(char16_t c, qsizetype from) const
    {
        const qsizetype found = m_text.first(m_end).indexOf(QChar(c), from);
        return found < 0 ? m_end : found;
    }

    qsizetype lineEnd(qsizetype from) const { return find(rules.lineBreak, from); }

    // Skips a line or reads one assignment; false where the reading stops.
    bool step()
    {
        const QChar first = m_text[m_at];
        if (first == rules.lineBreak || first == rules.comment) {
            const qsizetype next = lineEnd(m_at);
            if (next < m_end) {
                m_at = next + 1;
                return true;
            }
        }
        const qsizetype equals = find(rules.equals, m_at);
        if (equals == m_end) {
            return false;
        }
        const qsizetype keyFrom = skipBlanks(m_at, equals);
        const qsizetype keyTo = trimEnd(keyFrom, equals);
        QString key = keyOf(keyFrom, keyTo);
        if (key.isEmpty()) {
            key = keyOfBlanksOnly(equals);
        }
        if (key.isEmpty()) {
            return false;
        }
        Found found{keyFrom, 0, key, {}, {}, true};
        if (m_readingOnFromQuote) {
            found.rules |= ReadingRule::keyForm;
            m_readingOnFromQuote = false;
        }
        m_at = skipBlanks(equals + 1, m_end);
        if (m_at == m_end) {
            found.to = m_end;
            m_found.push_back(found);
            return false;
        }
        if (rules.quotes.contains(m_text[m_at])) {
            return readQuoted(found);
        }
        readBare(found);
        return true;
    }

    // Trimming a key of spaces alone steps back out of it and keeps the character before the
    // key, which is the line break that ended the line before.
    QString keyOfBlanksOnly(qsizetype equals) const
    {
        if (equals == m_at || m_at == 0 || m_text[m_at - 1] == rules.blank) {
            return {};
        }
        return QString(m_text[m_at - 1]);
    }

    QString keyOf(qsizetype from, qsizetype to) const
    {
        QStringView key = m_text.sliced(from, to - from);
        if (key.startsWith(rules.exportPrefix)) {
            key = key.sliced(rules.exportPrefix.size());
        }
        return key.toString();
    }

    bool readQuoted(Found& found)
    {
        const char16_t quote = m_text[m_at].unicode();
        const qsizetype closing = find(quote, m_at + 1);
        if (closing == m_end) {
            readUnterminated(found);
            return true;
        }
        found.value = m_text.sliced(m_at + 1, closing - m_at - 1).toString();
        if (quote == rules.escapingQuote) {
            decodeLineBreaks(found);
        }
        if (quote != u'"' && quote != u'\'') {
            found.rules |= ReadingRule::quoteKept; // taken off where other readers keep it
        }
        const qsizetype next = lineEnd(closing + 1);
        found.rules |= droppedAfterQuote(closing + 1, next);
        found.to = next;
        m_found.push_back(found);
        m_at = next;
        return next < m_end;
    }

    ReadingRules droppedAfterQuote(qsizetype from, qsizetype to) const
    {
        const qsizetype rest = skipBlanks(from, to);
        if (rest == to) {
            return {};
        }
        return m_text[rest] == rules.comment ? ReadingRule::inlineComment : ReadingRule::quoteKept;
    }

    static void decodeLineBreaks(Found& found)
    {
        const qsizetype before = found.value.size();
        const QChar lineBreak(rules.lineBreak);
        found.value.replace(rules.lineEscape.data(), rules.lineEscape.size(), &lineBreak, 1);
        if (found.value.size() != before) {
            found.rules |= ReadingRule::escape;
        }
    }

    void readUnterminated(Found& found)
    {
        found.rules |= ReadingRule::quoteKept;
        const qsizetype next = lineEnd(m_at);
        if (next == m_end) {
            found.to = m_end;
            found.stored = false;
            m_found.push_back(found);
            m_readingOnFromQuote = true;
            return;
        }
        found.value = m_text.sliced(m_at, next - m_at).toString();
        found.rules |= untrimmedRules(found.value);
        found.to = next;
        m_found.push_back(found);
        m_at = next;
    }

    void readBare(Found& found)
    {
        const qsizetype next = lineEnd(m_at);
        qsizetype valueEnd = next;
        const qsizetype comment = m_text.sliced(m_at, next - m_at).indexOf(rules.comment);
        if (comment >= 0) {
            valueEnd = m_at + comment;
            found.rules |= ReadingRule::inlineComment;
        }
        found.value = m_text.sliced(m_at, trimEnd(m_at, valueEnd) - m_at).toString();
        found.rules |= untrimmedRules(found.value);
        found.to = next;
        m_found.push_back(found);
        m_at = next;
    }

    // Blanks other than spaces stay at the ends of a value; most readers trim them.
    static ReadingRules untrimmedRules(QStringView value)
    {
        const bool untrimmed =
            !value.isEmpty() && (TextRules::isTrimmable(value.front().unicode()) ||
                                 TextRules::isTrimmable(value.back().unicode()));
        return untrimmed ? ReadingRule::blanks : ReadingRules();
    }

    QStringView m_text;
    qsizetype m_end;
    qsizetype m_at = 0;
    std::vector<Found> m_found;
    bool m_readingOnFromQuote = false; // the next key begins at a quote inside a line
};

ReadingRules keyRules(QStringView key)
{
    const bool untrimmed = TextRules::isTrimmable(key.front().unicode()) ||
                           TextRules::isTrimmable(key.back().unicode());
    if (untrimmed || TextRules::containsNewline(key) || key.startsWith(rules.comment)) {
        return ReadingRule::keyForm;
    }
    return {};
}

// Which key sets each environment name. Node sets its keys in sorted order (UTF-8 byte order,
// which is scalar order) and passes over a name that is set already: the environment's own
// variables, and, where a NUL makes several keys one name, every key but the first of them. A
// key without a NUL sorts before the keys that start with it and a NUL, so it always sets its
// name.
class NameSetters
{
public:
    NameSetters(const std::vector<Found>& found, const Environment& environment)
        : m_environment(environment)
    {
        std::vector<QString> cut;
        for (const Found& one : found) {
            if (one.stored && one.key.contains(cStringEnd)) {
                cut.push_back(one.key);
            }
        }
        if (cut.empty()) {
            return;
        }
        QSet<QString> whole;
        for (const Found& one : found) {
            if (one.stored && !one.key.contains(cStringEnd)) {
                whole.insert(one.key);
            }
        }
        std::sort(cut.begin(), cut.end(), [](const QString& a, const QString& b) {
            return TextRules::compareScalars(a, b) < 0;
        });
        for (const QString& key : cut) {
            const QString name = cStringOf(key);
            if (!whole.contains(name) && !m_cutKeys.contains(name)) {
                m_cutKeys.insert(name, key);
            }
        }
    }

    // What of a name or value reaches the environment.
    static QString cStringOf(const QString& text)
    {
        const qsizetype end = text.indexOf(cStringEnd);
        return end < 0 ? text : text.first(end);
    }

    bool setsItsName(const Found& found) const
    {
        const QString name = cStringOf(found.key);
        if (!found.stored || name.isEmpty() || m_environment.contains(name)) {
            return false;
        }
        return name.size() == found.key.size() || m_cutKeys.value(name) == found.key;
    }

private:
    const Environment& m_environment;
    QHash<QString, QString> m_cutKeys; // name: the key with a NUL that sets it
};

qsizetype lineStartOf(QStringView text, qsizetype offset)
{
    return text.first(offset).lastIndexOf(rules.lineBreak) + 1;
}

ReadEntry entryOf(const ReducedText& source, const Found& found, const NameSetters& setters)
{
    ReadEntry entry;
    entry.start = source.originOf(lineStartOf(source.text(), found.from));
    entry.end = source.originOf(found.to);
    entry.rules = found.rules | keyRules(found.key);
    if (source.text().sliced(found.from, found.to - found.from).contains(u'\n')) {
        entry.rules |= ReadingRule::multiLine;
    }
    if (setters.setsItsName(found)) {
        entry.key = NameSetters::cStringOf(found.key);
        entry.value = NameSetters::cStringOf(found.value);
    } else {
        entry.key = found.key;
        entry.outcome = ReadOutcome::ignored;
    }
    return entry;
}

// The first line the reading left unread: the one it stopped on unless it had read some of it.
qsizetype firstUnreadLine(QStringView text, qsizetype stop)
{
    const qsizetype lineStart = lineStartOf(text, stop);
    const bool blanksBefore = std::all_of(text.begin() + lineStart, text.begin() + stop,
                                          [](QChar c) { return c == rules.blank; });
    if (blanksBefore) {
        return lineStart;
    }
    const qsizetype lineEnd = text.indexOf(rules.lineBreak, stop);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

void appendUnreadLines(const ReducedText& source, qsizetype stop, QList<ReadEntry>& entries)
{
    const QStringView text = source.text();
    for (qsizetype lineStart = firstUnreadLine(text, stop); lineStart < text.size();) {
        qsizetype lineEnd = text.indexOf(rules.lineBreak, lineStart);
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        const QStringView line = TextRules::trimmed(text.sliced(lineStart, lineEnd - lineStart));
        if (!line.isEmpty() && !line.startsWith(rules.comment)) {
            entries.append({source.originOf(lineStart),
                            source.originOf(lineEnd),
                            {},
                            ReadOutcome::ignored,
                            {},
                            ReadingRule::keyForm});
        }
        lineStart = lineEnd + 1;
    }
}

} // namespace

Reading read(QStringView text, const Environment& environment)
{
    const ReducedText source = withoutRemoved(text);
    Parser parser(source.text());
    const std::vector<Found> found = parser.run();
    const NameSetters setters(found, environment);
    Reading reading;
    reading.entries.reserve(qsizetype(found.size()));
    for (const Found& one : found) {
        reading.entries.append(entryOf(source, one, setters));
    }
    appendUnreadLines(source, parser.stoppedAt(), reading.entries);
    return reading;
}

} // namespace DotEnv::NodeEnvFileModel
