#include "DotEnv.h"

#include "Assignment.h"
#include "DotEnvLog.h"
#include "KeyTable.h"
#include "QuoteFixRules.h"
#include "TextRules.h"
#include "ValueQuoting.h"

#include <algorithm>
#include <vector>

namespace DotEnv {

namespace {

// A byte-order mark at the start stays in a file's text, so that writing the text back gives the
// file's bytes; it tells the encoding and is no part of the first key.
template <typename Visit> void forEachAssignment(const QString& text, Visit&& visit)
{
    QStringView body(text);
    if (body.startsWith(u'\uFEFF')) {
        body = body.sliced(1);
    }
    TextRules::forEachPiece(body, [&visit](qsizetype, QStringView line) {
        if (const auto parts = Assignment::read(line)) {
            visit(*parts);
        }
    });
}

struct ComparedKey
{
    QString canonical;
    QString key;
    const QString* left = nullptr;
    const QString* right = nullptr;
};

void sortInKeyOrder(std::vector<ComparedKey>& keys)
{
    std::sort(keys.begin(), keys.end(), [](const ComparedKey& a, const ComparedKey& b) {
        return TextRules::compareScalars(a.canonical, b.canonical) < 0;
    });
}

using Variables = QHash<QString, QString>;

bool allTriviallyCanonical(const Variables& variables)
{
    return std::all_of(variables.keyBegin(), variables.keyEnd(),
                       [](const QString& key) { return TextRules::isTriviallyCanonical(key); });
}

// Where every key is its own canonical form, a key's match is the same key on the other side.
std::vector<ComparedKey> pairSpelledKeys(const Variables& left, const Variables& right)
{
    std::vector<ComparedKey> keys;
    keys.reserve(std::size_t(left.size()));
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const auto match = right.constFind(it.key());
        keys.push_back(
            {it.key(), it.key(), &it.value(), match == right.cend() ? nullptr : &match.value()});
    }
    for (auto it = right.cbegin(); it != right.cend(); ++it) {
        if (!left.contains(it.key())) {
            keys.push_back({it.key(), it.key(), nullptr, &it.value()});
        }
    }
    return keys;
}

// Each key of both sides once, matched by canonical equivalence; a key keeps its left spelling.
// In no order: a caller sorts what it keeps of them, which is mostly far fewer.
// The pairs point into both tables, so the caller keeps them alive while it reads the pairs;
// temporaries are refused, since they would die before a range-for over the pairs begins.
std::vector<ComparedKey> pairKeys(const Variables& left, const Variables& right)
{
    if (allTriviallyCanonical(left) && allTriviallyCanonical(right)) {
        return pairSpelledKeys(left, right);
    }
    QHash<QString, ComparedKey> byCanonical;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const QString canonicalKey = TextRules::canonical(it.key());
        byCanonical.insert(canonicalKey, {canonicalKey, it.key(), &it.value(), nullptr});
    }
    for (auto it = right.cbegin(); it != right.cend(); ++it) {
        const QString canonicalKey = TextRules::canonical(it.key());
        ComparedKey& entry = byCanonical[canonicalKey];
        if (!entry.left) {
            entry = {canonicalKey, it.key(), nullptr, nullptr};
        }
        entry.right = &it.value();
    }
    return std::vector<ComparedKey>(byCanonical.cbegin(), byCanonical.cend());
}
std::vector<ComparedKey> pairKeys(const Variables&& left, const Variables& right) = delete;
std::vector<ComparedKey> pairKeys(const Variables& left, const Variables&& right) = delete;
std::vector<ComparedKey> pairKeys(const Variables&& left, const Variables&& right) = delete;

// The keys of a text, each with an empty value, for callers that need no value.
Variables definedKeys(const QString& text)
{
    KeyTable table;
    forEachAssignment(text, [&table](const Assignment::Parts& parts) {
        table.insert(parts.key, {}); // the values are not needed, so none is copied
    });
    return table.variables();
}

std::optional<KeyDiff::Change> changeOf(const ComparedKey& key)
{
    if (!key.left) {
        return KeyDiff::Change::onlyRight;
    }
    if (!key.right) {
        return KeyDiff::Change::onlyLeft;
    }
    if (!canonicallyEqual(*key.left, *key.right)) {
        return KeyDiff::Change::changed;
    }
    return std::nullopt;
}

// Line breaks that set adds follow the text: CR LF when its last line break is CR LF.
QStringView addedLineBreak(const QString& text)
{
    const qsizetype lastLineFeed = text.lastIndexOf(u'\n');
    return lastLineFeed > 0 && text[lastLineFeed - 1] == u'\r' ? QStringView(u"\r\n")
                                                               : QStringView(u"\n");
}

QString appendedLine(const QString& text, const QString& line)
{
    QString result = text;
    if (result.endsWith(u'\r')) {
        result += u'\n'; // a final lone CR becomes the CR LF that ends the last line
    } else if (!result.isEmpty() && !result.endsWith(u'\n')) {
        result += addedLineBreak(text);
    }
    const QStringView lineBreak = addedLineBreak(result);
    result += line;
    result += lineBreak;
    return result;
}

// Offset and length of the last line (as the reader splits lines) that defines key, if any.
std::optional<std::pair<qsizetype, qsizetype>> lastDefinition(const QString& key, QStringView text)
{
    qsizetype end = text.size();
    for (qsizetype start = text.size(); start >= 0; --start) {
        if (start > 0 && !TextRules::isNewline(text[start - 1].unicode())) {
            continue;
        }
        const auto defined = Assignment::definedKey(text.sliced(start, end - start));
        if (defined && (*defined == key || canonicallyEqual(defined->toString(), key))) {
            return std::pair{start, end - start};
        }
        end = start - 1;
    }
    return std::nullopt;
}

QString joinedLines(const QList<QStringView>& lines, qsizetype size)
{
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += u'\n';
        }
        text += lines[i];
    }
    return text;
}

} // namespace

QHash<QString, QString> parse(const QString& text)
{
    KeyTable table;
    forEachAssignment(
        text, [&table](const Assignment::Parts& parts) { table.insert(parts.key, parts.value); });
    return table.variables();
}

QSet<QString> keys(const QString& text)
{
    const Variables variables = definedKeys(text);
    return QSet<QString>(variables.keyBegin(), variables.keyEnd());
}

QString quote(const QString& value)
{
    return ValueQuoting::quoted(value);
}

QString set(const QString& key, const QString& value, const QString& text)
{
    const QString line = key + u'=' + ValueQuoting::quoted(value);
    const auto definition = lastDefinition(key, text);
    if (!definition) {
        return appendedLine(text, line);
    }
    QString result = text;
    return result.replace(definition->first, definition->second, line);
}

std::optional<QuoteFix> quoteFix(int line, const QString& lineText)
{
    return QuoteFixRules::detect(line, lineText);
}

QList<QuoteFix> quoteFixes(const QString& text)
{
    QList<QuoteFix> fixes;
    int index = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = text.size();
        }
        if (auto fix = QuoteFixRules::detect(index, QStringView(text).sliced(start, end - start))) {
            fixes.append(std::move(*fix));
        }
        ++index;
        start = end + 1;
    }
    return fixes;
}

QString apply(const QList<QuoteFix>& fixes, const QString& text)
{
    QList<QStringView> lines = QStringView(text).split(u'\n');
    qsizetype size = text.size();
    qsizetype applied = 0;
    for (const QuoteFix& fix : fixes) {
        if (fix.line >= 0 && fix.line < lines.size() && lines[fix.line] == fix.before) {
            lines[fix.line] = fix.after;
            size += fix.after.size() - fix.before.size();
            ++applied;
        }
    }
    // A fix whose line no longer reads as it did is left out; this says it happened.
    qCDebug(dotenvLog, "quote fixes: %lld of %lld applied", qlonglong(applied),
            qlonglong(fixes.size()));
    return joinedLines(lines, size);
}

QList<KeyDiff> diff(const QString& left, const QString& right)
{
    const Variables leftVariables = parse(left);
    const Variables rightVariables = parse(right);
    std::vector<ComparedKey> changed;
    for (ComparedKey& key : pairKeys(leftVariables, rightVariables)) {
        if (changeOf(key)) {
            changed.push_back(std::move(key));
        }
    }
    sortInKeyOrder(changed);
    QList<KeyDiff> diffs;
    diffs.reserve(qsizetype(changed.size()));
    for (const ComparedKey& key : changed) {
        diffs.append({key.key, *changeOf(key)});
    }
    return diffs;
}

QStringList missingKeys(const QString& declaring, const QString& profile)
{
    const Variables declared = definedKeys(declaring);
    const Variables defined = definedKeys(profile);
    std::vector<ComparedKey> undefined;
    for (ComparedKey& key : pairKeys(declared, defined)) {
        if (!key.right) {
            undefined.push_back(std::move(key));
        }
    }
    sortInKeyOrder(undefined);
    QStringList missing;
    for (const ComparedKey& key : undefined) {
        missing.append(key.key);
    }
    return missing;
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    return a == b || TextRules::canonical(a) == TextRules::canonical(b);
}

bool precedesInKeyOrder(const QString& a, const QString& b)
{
    return TextRules::compareScalars(TextRules::canonical(a), TextRules::canonical(b)) < 0;
}

} // namespace DotEnv
