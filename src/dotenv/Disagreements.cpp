#include "Disagreements.h"

#include "Assignment.h"
#include "DotEnv.h"
#include "TextRules.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace DotEnv::Disagreements {

namespace {

using ReaderModels::Reader;

struct OwnAssignment
{
    QString key;
    QString value;
};

// The offsets at which the lines of the text split at LF begin.
std::vector<qsizetype> lineStarts(QStringView text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

int lineOf(const std::vector<qsizetype>& starts, qsizetype offset)
{
    return int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

// What `quorvel run` reads, line by line.
std::vector<std::vector<OwnAssignment>> ownReading(QStringView text, int lineCount)
{
    auto lines = std::vector<std::vector<OwnAssignment>>(std::size_t(lineCount));
    const bool byteOrderMark = text.startsWith(u'\uFEFF');
    QStringView body = byteOrderMark ? text.sliced(1) : text;
    int line = 0;
    TextRules::forEachPiece(body, [&](qsizetype, QStringView piece) {
        if (const auto parts = Assignment::read(piece)) {
            lines[std::size_t(line)].push_back({parts->key.toString(), parts->value.toString()});
        }
        if (piece.data() + piece.size() < body.data() + body.size() &&
            piece.data()[piece.size()] == u'\n') {
            ++line;
        }
    });
    return lines;
}

// One reader's entries sorted into the lines they begin on, and the lines a value went on over.
struct LinesOfReader
{
    std::vector<std::vector<const ReadEntry*>> entries;
    std::vector<ReadingRules> swallowedBy;
};

LinesOfReader sortIntoLines(const Reading& reading, const std::vector<qsizetype>& starts)
{
    LinesOfReader lines{std::vector<std::vector<const ReadEntry*>>(starts.size()),
                        std::vector<ReadingRules>(starts.size())};
    for (const ReadEntry& entry : reading.entries) {
        const int first = lineOf(starts, entry.start);
        const int last = lineOf(starts, std::max(entry.start, entry.end));
        lines.entries[std::size_t(first)].push_back(&entry);
        for (int swallowed = first + 1; swallowed <= last; ++swallowed) {
            lines.swallowedBy[std::size_t(swallowed)] |= entry.rules | ReadingRule::multiLine;
        }
    }
    return lines;
}

bool readsSame(const OwnAssignment& own, const std::vector<const ReadEntry*>& entries)
{
    return std::any_of(entries.begin(), entries.end(), [&own](const ReadEntry* entry) {
        return entry->outcome == ReadOutcome::value && entry->key == own.key &&
               entry->value == own.value;
    });
}

ReadingRules rulesOf(const std::vector<const ReadEntry*>& entries)
{
    ReadingRules rules;
    for (const ReadEntry* entry : entries) {
        rules |= entry->rules;
    }
    return rules;
}

void note(QList<Disagreement>& found, int line, const QString& key, Reader reader,
          ReadingRules reasons)
{
    const auto same = std::find_if(found.begin(), found.end(), [&](const Disagreement& d) {
        return d.line == line && d.key == key;
    });
    if (same == found.end()) {
        found.append({line, key, {reader}, reasons});
        return;
    }
    if (!same->readers.contains(reader)) {
        same->readers.append(reader);
    }
    same->reasons |= reasons;
}

// The lines one reader reads otherwise than the own reader.
void compare(Reader reader, const LinesOfReader& theirs,
             const std::vector<std::vector<OwnAssignment>>& own, QList<Disagreement>& found)
{
    for (std::size_t line = 0; line < own.size(); ++line) {
        const auto& entries = theirs.entries[line];
        const ReadingRules reasons = rulesOf(entries) | theirs.swallowedBy[line];
        for (const OwnAssignment& assignment : own[line]) {
            if (!readsSame(assignment, entries)) {
                note(found, int(line), assignment.key, reader, reasons);
            }
        }
        for (const ReadEntry* entry : entries) {
            const bool onlyTheirs = entry->outcome == ReadOutcome::value &&
                                    std::none_of(own[line].begin(), own[line].end(),
                                                 [entry](const OwnAssignment& assignment) {
                                                     return assignment.key == entry->key;
                                                 });
            if (onlyTheirs) {
                note(found, int(line), entry->key, reader, entry->rules);
            }
        }
    }
}

// A program that refuses the whole text loads none of it; what counts is the line it stops at.
void noteFailure(Reader reader, const Reading& reading, const std::vector<qsizetype>& starts,
                 QList<Disagreement>& found)
{
    for (const ReadEntry& entry : reading.entries) {
        if (entry.outcome == ReadOutcome::error) {
            note(found, lineOf(starts, entry.start), entry.key, reader, entry.rules);
        }
    }
}

struct ReasonWords
{
    ReadingRule rule;
    const char* words;
};

constexpr ReasonWords reasonWords[] = {
    {ReadingRule::inlineComment, "inline comment"}, {ReadingRule::escape, "escape"},
    {ReadingRule::expansion, "expansion"},          {ReadingRule::multiLine, "multi-line value"},
    {ReadingRule::shellWords, "blanks in a shell"}, {ReadingRule::quoteKept, "quote kept"},
    {ReadingRule::blanks, "blanks at the ends"},    {ReadingRule::keyForm, "key not taken"},
};

} // namespace

QList<Disagreement> of(const QString& text)
{
    const std::vector<qsizetype> starts = lineStarts(text);
    const auto own = ownReading(text, int(starts.size()));
    QList<Disagreement> found;
    for (const Reader reader : ReaderModels::all) {
        const Reading reading = ReaderModels::read(reader, text, {});
        if (reading.failed) {
            noteFailure(reader, reading, starts, found);
        } else {
            compare(reader, sortIntoLines(reading, starts), own, found);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Disagreement& a, const Disagreement& b) { return a.line < b.line; });
    for (Disagreement& disagreement : found) {
        std::sort(disagreement.readers.begin(), disagreement.readers.end());
    }
    return found;
}

QStringList programsMisreading(const QString& line, const QString& key, const QString& value)
{
    const QHash<QString, QString> expected{{key, value}};
    QStringList programs;
    if (DotEnv::parse(line) != expected) {
        programs.append(QStringLiteral("quorvel run"));
    }
    for (const Reader reader : ReaderModels::all) {
        if (ReaderModels::read(reader, line, {}).values() != expected) {
            programs.append(ReaderModels::name(reader));
        }
    }
    return programs;
}

QStringList programsMisreading(const QString& key, const QString& value)
{
    return programsMisreading(key + u'=' + DotEnv::quote(value), key, value);
}

int lineCount(const QList<Disagreement>& disagreements)
{
    int lines = 0;
    int previous = -1;
    for (const Disagreement& disagreement : disagreements) {
        lines += disagreement.line != previous ? 1 : 0;
        previous = disagreement.line;
    }
    return lines;
}

QString lineCountText(int lines)
{
    return lines == 1
               ? QStringLiteral("1 line reads differently elsewhere")
               : QString::number(lines) + QStringLiteral(" lines read differently elsewhere");
}

QString reasonText(ReadingRules reasons)
{
    QStringList words;
    for (const ReasonWords& reason : reasonWords) {
        if (reasons.testFlag(reason.rule)) {
            words.append(QString::fromLatin1(reason.words));
        }
    }
    return words.isEmpty() ? QStringLiteral("read differently") : words.join(QStringLiteral(", "));
}

QString readerNames(const QList<ReaderModels::Reader>& readers)
{
    QStringList names;
    for (const Reader reader : readers) {
        names.append(ReaderModels::name(reader));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace DotEnv::Disagreements
