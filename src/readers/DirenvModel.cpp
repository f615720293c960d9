#include "DirenvModel.h"

#include "Assignment.h"
#include "TextRules.h"

#include <algorithm>
#include <optional>

namespace DotEnv::DirenvModel {

namespace {

// direnv 2.32's `dotenv`, as an .envrc runs it: bash evaluates `direnv dotenv bash FILE`.
// - The text is split at every run of CR and LF; each piece must match, as a whole,
//   [blanks] then nothing, or "#…", or
//   [export blanks] KEY ( [blanks] "=" [blanks] | ":" blanks ) [VALUE] [blanks] ["#…"]
//   where KEY is letters, digits, "_" and ".", and VALUE is '…' or "…" (the last closing quote
//   that only blanks and a comment follow: quotes inside need no backslash), or a run of
//   characters that are neither blank nor "#". A piece that does not match stops direnv with an
//   error: nothing of the file is loaded. No value goes on over lines.
// - Blanks are ASCII only: space, tab and form feed (CR and LF never reach a piece).
// - A value of one character is taken as it is. A value in single quotes loses them and is taken
//   as it is. A value in double quotes loses them, has "\n" and "\r" decoded, then any backslash
//   before any character but "$" dropped.
// - Every value not in single quotes is expanded as Go's os.Expand does: "$NAME" (letters,
//   digits, "_"), "$" and one of *#$@!?- or a digit, "${ANY}"; "${}" and an unclosed "${" are
//   dropped, a "$" before anything else is kept. ANY may be NAME:-DEFAULT. A name is looked up
//   among the file's own keys so far, else in the environment; DEFAULT replaces a missing or
//   empty environment value.
// - bash then exports each key: one that is not a shell name, or a read-only one of bash's, is
//   refused with an error and the others are still set; a value ends at its first NUL.

constexpr char16_t commentStart = u'#';
constexpr char16_t equalsSign = u'=';
constexpr char16_t colonSign = u':'; // followed by at least one blank
constexpr char16_t singleQuote = u'\'';
constexpr char16_t doubleQuote = u'"';
constexpr char16_t escapeStart = u'\\';
constexpr char16_t dollar = u'$';
constexpr QStringView exportWord = u"export";
constexpr QStringView defaultSeparator = u":-";

struct Escape
{
    char16_t written;
    char16_t meaning;
};

// Decoded in double quotes first; then a backslash goes before any character but "$".
constexpr Escape lineBreakEscapes[] = {{u'n', u'\n'}, {u'r', u'\r'}};
constexpr char16_t keptAfterBackslash = dollar;

constexpr QStringView shellSpecialNames = u"*#$@!?-0123456789";
constexpr QStringView bashReadOnlyNames[] = {u"BASHOPTS", u"BASH_VERSINFO", u"EUID",
                                             u"PPID",     u"SHELLOPTS",     u"UID"};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\n' || c == u'\r';
}

bool isAsciiAlphaNumeric(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

bool isKeyCharacter(char16_t c)
{
    return isAsciiAlphaNumeric(c) || c == u'.';
}

bool isShellName(QStringView key)
{
    if (key.isEmpty() || (key[0] >= u'0' && key[0] <= u'9')) {
        return false;
    }
    return std::all_of(key.begin(), key.end(),
                       [](QChar c) { return isAsciiAlphaNumeric(c.unicode()); });
}

bool isReadOnlyInBash(QStringView key)
{
    return std::find(std::begin(bashReadOnlyNames), std::end(bashReadOnlyNames), key) !=
           std::end(bashReadOnlyNames);
}

qsizetype skipBlanks(QStringView line, qsizetype at)
{
    while (at < line.size() && isBlank(line[at].unicode())) {
        ++at;
    }
    return at;
}

// Whether only blanks, then nothing or a comment, follow.
bool endsFrom(QStringView line, qsizetype at)
{
    at = skipBlanks(line, at);
    return at == line.size() || line[at] == commentStart;
}

// What the pattern makes of one piece: a key and its value as written, or nothing to set.
struct Match
{
    QStringView key;
    QStringView value;
    bool comment = false; // a comment follows the value
};

// The last quote that closes the value opened at `open`: the pattern takes as much as it can.
qsizetype lastClosingQuote(QStringView line, qsizetype open)
{
    bool ends = true; // endsFrom(line, i + 1), walked backwards
    for (qsizetype i = line.size() - 1; i > open; --i) {
        if (line[i] == line[open] && ends) {
            return i;
        }
        ends = line[i] == commentStart || (isBlank(line[i].unicode()) && ends);
    }
    return -1;
}

std::optional<QStringView> valueFrom(QStringView line, qsizetype at)
{
    if (at < line.size() && (line[at] == singleQuote || line[at] == doubleQuote)) {
        if (const qsizetype close = lastClosingQuote(line, at); close > at) {
            return line.sliced(at, close + 1 - at);
        }
    }
    qsizetype end = at;
    while (end < line.size() && !isBlank(line[end].unicode()) && line[end] != commentStart) {
        ++end;
    }
    if (end > at && endsFrom(line, end)) {
        return line.sliced(at, end - at);
    }
    if (endsFrom(line, at)) {
        return line.sliced(at, 0);
    }
    return std::nullopt;
}

// Where the value begins after the key, when a separator follows it.
std::optional<qsizetype> valueStart(QStringView line, qsizetype keyEnd)
{
    const qsizetype equals = skipBlanks(line, keyEnd);
    if (equals < line.size() && line[equals] == equalsSign) {
        return skipBlanks(line, equals + 1);
    }
    if (keyEnd + 1 < line.size() && line[keyEnd] == colonSign &&
        isBlank(line[keyEnd + 1].unicode())) {
        return skipBlanks(line, keyEnd + 1);
    }
    return std::nullopt;
}

std::optional<Match> assignmentFrom(QStringView line, qsizetype keyStart)
{
    qsizetype keyEnd = keyStart;
    while (keyEnd < line.size() && isKeyCharacter(line[keyEnd].unicode())) {
        ++keyEnd;
    }
    if (keyEnd == keyStart) {
        return std::nullopt;
    }
    const auto start = valueStart(line, keyEnd);
    if (!start) {
        return std::nullopt;
    }
    const auto value = valueFrom(line, *start);
    if (!value) {
        return std::nullopt;
    }
    const qsizetype valueEnd = *start + value->size();
    return Match{line.sliced(keyStart, keyEnd - keyStart), *value,
                 skipBlanks(line, valueEnd) < line.size()};
}

// Whether the piece matches, and what it sets when it does.
std::optional<std::optional<Match>> matchPiece(QStringView line)
{
    const qsizetype start = skipBlanks(line, 0);
    if (start == line.size() || line[start] == commentStart) {
        return std::optional<Match>();
    }
    const QStringView rest = line.sliced(start);
    if (rest.startsWith(exportWord) && rest.size() > exportWord.size() &&
        isBlank(rest[exportWord.size()].unicode())) {
        if (auto match = assignmentFrom(line, skipBlanks(line, start + exportWord.size()))) {
            return match;
        }
    }
    if (auto match = assignmentFrom(line, start)) {
        return match;
    }
    return std::nullopt;
}

QString withLineBreaksDecoded(QStringView text, ReadingRules& rules)
{
    QString decoded = text.toString();
    for (const Escape& escape : lineBreakEscapes) {
        const QString written = QString(QChar(escapeStart)) + QChar(escape.written);
        if (decoded.contains(written)) {
            decoded.replace(written, QString(escape.meaning));
            rules |= ReadingRule::escape;
        }
    }
    return decoded;
}

QString withBackslashesDropped(QStringView text, ReadingRules& rules)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == escapeStart && i + 1 < text.size() && text[i + 1] != keptAfterBackslash) {
            rules |= ReadingRule::escape;
            ++i;
        }
        result.append(text[i]);
    }
    return result;
}

// The file's keys so far, with the values direnv gave them.
using FileValues = QHash<QString, QString>;

QString lookedUp(QStringView reference, const FileValues& fileValues,
                 const Environment& environment)
{
    const qsizetype separator = reference.indexOf(defaultSeparator);
    const QString name = (separator < 0 ? reference : reference.first(separator)).toString();
    if (const auto own = fileValues.constFind(name); own != fileValues.constEnd()) {
        return *own;
    }
    const QString inherited = environment.value(name);
    if (inherited.isEmpty() && separator >= 0) {
        return reference.sliced(separator + defaultSeparator.size()).toString();
    }
    return inherited;
}

struct Reference
{
    QStringView name;    // empty: the "$" stays, or with width > 0 the text is dropped
    qsizetype width = 0; // of what follows the "$"
};

Reference referenceAfterDollar(QStringView rest)
{
    if (rest[0] == u'{') {
        const qsizetype close = rest.indexOf(u'}', 1);
        if (close < 0) {
            return {{}, 1};
        }
        return {rest.sliced(1, close - 1), close + 1};
    }
    if (shellSpecialNames.contains(rest[0])) {
        return {rest.first(1), 1};
    }
    qsizetype end = 0;
    while (end < rest.size() && isAsciiAlphaNumeric(rest[end].unicode())) {
        ++end;
    }
    return {rest.first(end), end};
}

QString expanded(QStringView value, const FileValues& fileValues, const Environment& environment,
                 ReadingRules& rules)
{
    if (!value.contains(dollar)) {
        return value.toString();
    }
    QString result;
    qsizetype at = 0;
    while (at < value.size()) {
        if (value[at] != dollar || at + 1 == value.size()) {
            result.append(value[at++]);
            continue;
        }
        const Reference reference = referenceAfterDollar(value.sliced(at + 1));
        if (!reference.name.isEmpty()) {
            result += lookedUp(reference.name, fileValues, environment);
        } else if (reference.width == 0) {
            result.append(dollar);
        }
        if (!reference.name.isEmpty() || reference.width > 0) {
            rules |= ReadingRule::expansion;
        }
        at += 1 + reference.width;
    }
    return result;
}

QString valueOf(QStringView written, const FileValues& fileValues, const Environment& environment,
                ReadingRules& rules)
{
    if (written.size() <= 1) {
        return written.toString();
    }
    const bool quoted = written.front() == written.back() &&
                        (written.front() == singleQuote || written.front() == doubleQuote);
    if (written.front() == singleQuote && quoted) {
        return written.sliced(1, written.size() - 2).toString();
    }
    if (!quoted && (written.front() == singleQuote || written.front() == doubleQuote ||
                    written.back() == singleQuote || written.back() == doubleQuote)) {
        rules |= ReadingRule::quoteKept;
    }
    if (written.front() == doubleQuote && quoted) {
        const QString decoded = withLineBreaksDecoded(written.sliced(1, written.size() - 2), rules);
        return expanded(withBackslashesDropped(decoded, rules), fileValues, environment, rules);
    }
    if (TextRules::isTrimmable(written.front().unicode()) ||
        TextRules::isTrimmable(written.back().unicode())) {
        rules |= ReadingRule::blanks;
    }
    return expanded(written, fileValues, environment, rules);
}

ReadEntry refusedLine(qsizetype start, QStringView line)
{
    const auto key = Assignment::definedKey(line);
    ReadEntry entry{
        start,     start + line.size(), key ? key->toString() : QString(), ReadOutcome::error,
        QString(), ReadingRules()};
    const bool takenKey =
        key && !key->isEmpty() &&
        std::all_of(key->begin(), key->end(), [](QChar c) { return isKeyCharacter(c.unicode()); });
    if (!takenKey) {
        entry.rules |= ReadingRule::keyForm;
    }
    return entry;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Calls visit(start, piece) for each piece between runs of line breaks.
template <typename Visit> bool forEachLine(QStringView text, Visit&& visit)
{
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end])) {
            ++end;
        }
        if (!visit(start, text.sliced(start, end - start))) {
            return false;
        }
        if (end == text.size()) {
            return true;
        }
        start = end;
        while (start < text.size() && isLineBreak(text[start])) {
            ++start;
        }
    }
}

ReadEntry exportedEntry(qsizetype start, QStringView piece, const Match& match,
                        const QString& value, ReadingRules rules)
{
    ReadEntry entry{start, start + piece.size(), match.key.toString(), ReadOutcome::value, value,
                    rules};
    if (match.comment) {
        entry.rules |= ReadingRule::inlineComment;
    }
    if (!isShellName(match.key) || isReadOnlyInBash(match.key)) {
        entry.outcome = ReadOutcome::error;
        entry.value.clear();
        entry.rules |= ReadingRule::keyForm;
        return entry;
    }
    if (const qsizetype nul = entry.value.indexOf(QChar(0)); nul >= 0) {
        entry.value.truncate(nul);
    }
    return entry;
}

} // namespace

Reading read(QStringView text, const Environment& environment)
{
    Reading reading;
    // Each entry is a line of its own.
    reading.entries.reserve(text.count(u'\n') + text.count(u'\r') + 1);
    FileValues fileValues;
    const bool complete = forEachLine(text, [&](qsizetype start, QStringView piece) {
        const auto matched = matchPiece(piece);
        if (!matched) {
            reading.entries.append(refusedLine(start, piece));
            return false;
        }
        if (const auto& match = *matched) {
            ReadingRules rules;
            const QString value = valueOf(match->value, fileValues, environment, rules);
            fileValues.insert(match->key.toString(), value);
            reading.entries.append(exportedEntry(start, piece, *match, value, rules));
        }
        return true;
    });
    reading.failed = !complete;
    return reading;
}

} // namespace DotEnv::DirenvModel
