#include "Disagreements.h"

#include "Assignment.h"
#include "DotEnv.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <future>
#include <utility>
#include <vector>

namespace DotEnv::Disagreements {

namespace {

class DisagreementsText
{
    Q_DECLARE_TR_FUNCTIONS(Disagreements)
};

using ReaderModels::Reader;

// What the programs are compared in: no variable but HOME, so that every expansion, a shell's "~"
// included, gives something other than the text as written.
const Environment& comparisonEnvironment()
{
    static const Environment environment{{QStringLiteral("HOME"), QStringLiteral("/home/user")}};
    return environment;
}

// Views into the text, which outlives the comparison: most lines read the same everywhere, and
// their key and value are never needed as strings of their own.
struct OwnAssignment
{
    QStringView key;
    QStringView value;
};

// The offsets at which the lines of the text split at LF begin.
std::vector<qsizetype> lineStarts(QStringView text)
{
    // Starts with 0, so even an empty text has one line and a final LF opens an empty last one:
    // "a\nb\n" gives 0, 2, 4.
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
            lines[std::size_t(line)].push_back({parts->key, parts->value});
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
    // Points into the entries of the Reading, which must outlive this struct and stay unchanged.
    std::vector<std::vector<const ReadEntry*>> entries;
    std::vector<ReadingRules> swallowedBy;
};

LinesOfReader sortIntoLines(const Reading& reading, const std::vector<qsizetype>& starts)
{
    LinesOfReader lines{std::vector<std::vector<const ReadEntry*>>(starts.size()),
                        std::vector<ReadingRules>(starts.size())};
    for (const ReadEntry& entry : reading.entries) {
        const int first = lineOf(starts, entry.start);
        // The max keeps an entry whose end lies before its start on its first line.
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
    // With no entries this is false, so a key that the reader passes over counts as a
    // disagreement. Key and value must match exactly, without canonical equivalence.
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

// Where a reader read something otherwise: the lines it took as one, and the key it took from
// them.
struct Place
{
    int line = 0;
    int lastLine = 0;
    QString key;
    bool ownAssignment = false; // the key is what quorvel run reads there
};

// The line of the text split at LF, without its LF.
QStringView lineAt(QStringView text, const std::vector<qsizetype>& starts, int line)
{
    const qsizetype from = starts[std::size_t(line)];
    const qsizetype to =
        std::size_t(line) + 1 < starts.size() ? starts[std::size_t(line) + 1] - 1 : text.size();
    return text.sliced(from, to - from);
}

// A reader's key is shown only where the line has it before an "=": a token pasted on a line of
// its own is as much a name as any key, and a reader may still take it for one.
bool isWrittenAsKey(QStringView key, QStringView line)
{
    const qsizetype at = isName(key) ? line.indexOf(key) : -1;
    return at >= 0 && line.indexOf(u'=', at + key.size()) >= 0;
}

Place placeOf(const ReadEntry& entry, QStringView text, const std::vector<qsizetype>& starts)
{
    const int line = lineOf(starts, entry.start);
    const bool written = isWrittenAsKey(entry.key, lineAt(text, starts, line));
    return {line, lineOf(starts, std::max(entry.start, entry.end)),
            written ? entry.key : QString()};
}

// The disagreements found so far, one per line and key. Text that is not a name is dropped here,
// before anything can show it; the lines it came from are what is left of it.
struct Found
{
    QList<Disagreement> list;
    // By line, span, whole file and key.
    QHash<std::pair<std::pair<int, int>, std::pair<bool, QString>>, qsizetype> indexOf;

    void note(const Place& place, Reader reader, ReadingRules reasons)
    {
        const bool named = isName(place.key);
        const QString key = named ? place.key : QString();
        // A name's line is enough to find it; lines read as one are told apart by their span.
        const int lines = named ? 1 : place.lastLine - place.line + 1;
        if (!addReader({{place.line, lines}, {false, key}}, reader, reasons)) {
            add({place.line, key, {reader}, reasons, lines, false, !named && place.ownAssignment});
        }
    }

    // A reader that loads nothing of the text, stopping at the line.
    void noteWholeFile(int line, Reader reader, ReadingRules reasons)
    {
        if (!addReader({{line, 1}, {true, QString()}}, reader, reasons)) {
            add({line, QString(), {reader}, reasons, 1, true, false});
        }
    }

    using Index = std::pair<std::pair<int, int>, std::pair<bool, QString>>;

    // Adds the reader to the disagreement already found at the index, if there is one: most
    // lines that one reader reads otherwise, others do too, and no new entry need be made.
    bool addReader(const Index& at, Reader reader, ReadingRules reasons)
    {
        const auto found = indexOf.constFind(at);
        if (found == indexOf.cend()) {
            return false;
        }
        Disagreement& same = list[*found];
        if (!same.readers.contains(reader)) {
            same.readers.append(reader);
        }
        same.reasons |= reasons;
        return true;
    }

    void add(const Disagreement& disagreement)
    {
        const std::pair at{std::pair{disagreement.line, disagreement.lines},
                           std::pair{disagreement.wholeFile, disagreement.key}};
        const Reader reader = disagreement.readers.constFirst();
        const ReadingRules reasons = disagreement.reasons;
        const auto found = indexOf.constFind(at);
        if (found == indexOf.cend()) {
            indexOf.insert(at, list.size());
            list.append(disagreement);
            return;
        }
        Disagreement& same = list[*found];
        if (!same.readers.contains(reader)) {
            same.readers.append(reader);
        }
        same.reasons |= reasons;
    }
};

// The lines one reader reads otherwise than the own reader.
void compare(Reader reader, const LinesOfReader& theirs,
             const std::vector<std::vector<OwnAssignment>>& own, QStringView text,
             const std::vector<qsizetype>& starts, Found& found)
{
    for (std::size_t line = 0; line < own.size(); ++line) {
        const auto& entries = theirs.entries[line];
        const ReadingRules reasons = rulesOf(entries) | theirs.swallowedBy[line];
        bool misread = false;
        for (const OwnAssignment& assignment : own[line]) {
            if (!readsSame(assignment, entries)) {
                found.note({int(line), int(line), assignment.key.toString(), true}, reader,
                           reasons);
                misread = true;
            }
        }
        for (const ReadEntry* entry : entries) {
            const bool onlyTheirs = entry->outcome == ReadOutcome::value &&
                                    std::none_of(own[line].begin(), own[line].end(),
                                                 [entry](const OwnAssignment& assignment) {
                                                     return assignment.key == entry->key;
                                                 });
            // A key that is no name, where the line's own key is read otherwise, is that same
            // assignment with its key taken otherwise (a byte-order mark kept in it): it is told
            // once, under the own key.
            const bool sameAssignment = misread && !isName(entry->key);
            if (onlyTheirs && !sameAssignment) {
                found.note(placeOf(*entry, text, starts), reader, entry->rules);
            }
        }
    }
}

// A program that refuses the whole text loads none of it: that is said once, for the file, with
// the line it stops at. Where the model cannot follow the program, that line is all it knows.
void noteFailure(Reader reader, const Reading& reading, QStringView text,
                 const std::vector<qsizetype>& starts, Found& found)
{
    for (const ReadEntry& entry : reading.entries) {
        if (entry.outcome != ReadOutcome::error) {
            continue;
        }
        if (reading.unfollowed) {
            found.note(placeOf(entry, text, starts), reader, entry.rules);
        } else {
            found.noteWholeFile(lineOf(starts, entry.start), reader, entry.rules);
        }
    }
}

// In characters; about a thousand lines of a usual .env.
constexpr qsizetype readsSideBySideFrom = 64 * 1024;

// A reader's reading, and its entries sorted into lines when it loads the text.
struct ReaderLines
{
    Reading reading;
    LinesOfReader lines;
};

ReaderLines readerLines(Reader reader, QStringView text, const std::vector<qsizetype>& starts)
{
    ReaderLines read{ReaderModels::read(reader, text, comparisonEnvironment()), {}};
    if (!read.reading.failed) {
        read.lines = sortIntoLines(read.reading, starts);
    }
    return read;
}

struct ReasonWords
{
    ReadingRule rule;
    const char* words;
};

constexpr ReasonWords reasonWords[] = {
    {ReadingRule::inlineComment, QT_TRANSLATE_NOOP("Disagreements", "inline comment")},
    {ReadingRule::escape, QT_TRANSLATE_NOOP("Disagreements", "escape")},
    {ReadingRule::expansion, QT_TRANSLATE_NOOP("Disagreements", "expansion")},
    {ReadingRule::multiLine, QT_TRANSLATE_NOOP("Disagreements", "multi-line value")},
    {ReadingRule::shellWords, QT_TRANSLATE_NOOP("Disagreements", "blanks in a shell")},
    {ReadingRule::quoteKept, QT_TRANSLATE_NOOP("Disagreements", "quote kept")},
    {ReadingRule::blanks, QT_TRANSLATE_NOOP("Disagreements", "blanks at the ends")},
    {ReadingRule::keyForm, QT_TRANSLATE_NOOP("Disagreements", "key not taken")},
    {ReadingRule::command, QT_TRANSLATE_NOOP("Disagreements", "runs a command")},
};

} // namespace

QList<Disagreement> of(const QString& text)
{
    const std::vector<qsizetype> starts = lineStarts(text);
    // The models share nothing but the text, so each reads a large one on a thread of its own;
    // what they read is compared in the readers' order, so the list is the same as read one after
    // another. A short text, or one where no thread can be started, is read when its reading is
    // asked for: there a thread would cost more than it saves.
    const std::launch launch = text.size() < readsSideBySideFrom
                                   ? std::launch::deferred
                                   : std::launch::async | std::launch::deferred;
    std::vector<std::future<ReaderLines>> readings;
    for (const Reader reader : ReaderModels::all) {
        readings.push_back(std::async(
            launch, [reader, &text, &starts] { return readerLines(reader, text, starts); }));
    }
    const auto own = ownReading(text, int(starts.size()));
    Found found;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Reader reader = ReaderModels::all[i];
        const ReaderLines read = readings[i].get();
        if (read.reading.failed) {
            noteFailure(reader, read.reading, text, starts, found);
        } else {
            compare(reader, read.lines, own, text, starts, found);
        }
    }
    QList<Disagreement>& list = found.list;
    // What keeps a program from loading anything comes first.
    std::stable_sort(list.begin(), list.end(), [](const Disagreement& a, const Disagreement& b) {
        return std::pair{!a.wholeFile, a.line} < std::pair{!b.wholeFile, b.line};
    });
    for (Disagreement& disagreement : list) {
        std::sort(disagreement.readers.begin(), disagreement.readers.end());
    }
    return list;
}

QStringList programsMisreading(const QString& line, const QString& key, const QString& value)
{
    // As a file holds the line: with lines after it, which a final backslash would join and an
    // open quote would run on into.
    const QString next = QStringLiteral("QUORVEL_NEXT");
    const QString last = QStringLiteral("QUORVEL_LAST");
    // The neighbours use one quote style each, so an open quote of either kind meets a partner
    // further down and shows up as a changed or lost key.
    const QString text = line + QStringLiteral("\nQUORVEL_NEXT='n'\nQUORVEL_LAST=\"l\"\n");
    QHash<QString, QString> expected{{next, QStringLiteral("n")}, {last, QStringLiteral("l")}};
    expected.insert(key, value);
    QStringList programs;
    if (DotEnv::parse(text) != expected) {
        programs.append(QStringLiteral("quorvel run"));
    }
    for (const Reader reader : ReaderModels::all) {
        // The whole table is compared: a missing key, an extra one or a changed neighbour each
        // make the program count as misreading.
        if (ReaderModels::read(reader, text, comparisonEnvironment()).values() != expected) {
            programs.append(ReaderModels::name(reader));
        }
    }
    return programs;
}

QStringList programsMisreading(const QString& key, const QString& value)
{
    // DotEnv::set writes the same form, so this tells how a line it writes would be read.
    return programsMisreading(key + u'=' + DotEnv::quote(value), key, value);
}

bool isName(QStringView key)
{
    const auto isLetter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return !key.isEmpty() && isLetter(key.front()) &&
           std::all_of(key.begin(), key.end(), [&](QChar c) { return isLetter(c) || isDigit(c); });
}

QString keyText(const Disagreement& disagreement)
{
    if (disagreement.wholeFile) {
        return DisagreementsText::tr("not read");
    }
    if (isName(disagreement.key)) {
        return disagreement.key;
    }
    return disagreement.unnamedKey ? DisagreementsText::tr("key that is no name")
                                   : DisagreementsText::tr("not an assignment");
}

QString lineText(const Disagreement& disagreement)
{
    if (disagreement.wholeFile) {
        return DisagreementsText::tr("whole file");
    }
    const QString first = QString::number(disagreement.line + 1);
    return disagreement.lines <= 1
               ? first
               : first + u'\u2013' + QString::number(disagreement.line + disagreement.lines);
}

QString causeText(const Disagreement& disagreement)
{
    const QString reasons = reasonText(disagreement.reasons);
    return disagreement.wholeFile ? DisagreementsText::tr("line %1: %2")
                                        .arg(QString::number(disagreement.line + 1), reasons)
                                  : reasons;
}

QString noteText(const Disagreement& disagreement)
{
    const QString readers = readerNames(disagreement.readers);
    const QString reasons = reasonText(disagreement.reasons);
    if (disagreement.wholeFile) {
        return DisagreementsText::tr("The whole file is not read by %1, which stops here: %2")
            .arg(readers, reasons);
    }
    if (isName(disagreement.key)) {
        return DisagreementsText::tr("%1 is read otherwise by %2: %3")
            .arg(disagreement.key, readers, reasons);
    }
    if (disagreement.unnamedKey) {
        return DisagreementsText::tr("A key that is no name is read otherwise by %1: %2")
            .arg(readers, reasons);
    }
    if (disagreement.lines <= 1) {
        return DisagreementsText::tr("Not an assignment for %1: %2").arg(readers, reasons);
    }
    return DisagreementsText::tr("Not an assignment for %1 (lines %2): %3")
        .arg(readers, lineText(disagreement), reasons);
}

int lineCount(const QList<Disagreement>& disagreements)
{
    QSet<int> lines;
    for (const Disagreement& disagreement : disagreements) {
        lines.insert(disagreement.line);
    }
    return int(lines.size());
}

QString lineCountText(int lines)
{
    return lines == 1 ? DisagreementsText::tr("1 line reads differently elsewhere")
                      : DisagreementsText::tr("%1 lines read differently elsewhere").arg(lines);
}

QString reasonText(ReadingRules reasons)
{
    QStringList words;
    for (const ReasonWords& reason : reasonWords) {
        if (reasons.testFlag(reason.rule)) {
            words.append(DisagreementsText::tr(reason.words));
        }
    }
    return words.isEmpty() ? DisagreementsText::tr("read differently")
                           : words.join(DisagreementsText::tr(", "));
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
