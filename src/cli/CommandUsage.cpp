/*
 * Keeps one table of how commands are typed, and derives from it the help text, the usage failures
 * and the guess at a mistyped word. An entry added to the table therefore shows up in all three.
 * The table holds untranslated UTF-8 literals, which are converted and translated only when a line
 * is put together. The usage lines for list and run are written out separately, and their spacing
 * sets the column that help aligns to.
 */
#include "CommandUsage.h"

#include "CommandOutput.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Its context has to stay the same as the one named in the table's QT_TRANSLATE_NOOP marks, or the
// descriptions are no longer found in the translations.
class CommandUsageText
{
    Q_DECLARE_TR_FUNCTIONS(CommandUsage)
};

// Where help starts each description, as the first two lines of the usage have it.
constexpr qsizetype descriptionColumn = 42;
// Seven spaces, as wide as "usage: ", so that each "quorvel" stands under the one in the first
// line.
const QString helpIndent = u"       "_s;

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbouring letters, each one step. "stauts" is one step from "status".
qsizetype editDistance(const QString& from, const QString& to)
{
    const qsizetype rows = from.size() + 1;
    const qsizetype columns = to.size() + 1;
    // The cell at (row, column) holds the steps from the first `row` letters of `from` to the
    // first `column` letters of `to`; all rows lie in one list, one after another.
    QList<qsizetype> steps(rows * columns);
    const auto at = [&](qsizetype row, qsizetype column) -> qsizetype& {
        return steps[row * columns + column];
    };
    // Against an empty word each letter costs one step; these edges are what the inner loop builds
    // on.
    for (qsizetype row = 0; row < rows; ++row) {
        at(row, 0) = row;
    }
    for (qsizetype column = 0; column < columns; ++column) {
        at(0, column) = column;
    }
    for (qsizetype row = 1; row < rows; ++row) {
        for (qsizetype column = 1; column < columns; ++column) {
            const qsizetype substitution = from[row - 1] == to[column - 1] ? 0 : 1;
            // In order: drop a letter of `from`, insert one of `to`, or replace one by the other,
            // which is free when they are equal.
            qsizetype best = std::min({at(row - 1, column) + 1, at(row, column - 1) + 1,
                                       at(row - 1, column - 1) + substitution});
            // The last two letters are swapped. For "stauts" and "status" this holds at row 5,
            // column 5: the cell at (3, 3) is 0 for "sta", so the result is 1 where the other
            // steps give 2. The bounds on row and column keep the index from going below 0.
            if (row > 1 && column > 1 && from[row - 1] == to[column - 2] &&
                from[row - 2] == to[column - 1]) {
                best = std::min(best, at(row - 2, column - 2) + 1);
            }
            at(row, column) = best;
        }
    }
    return at(rows - 1, columns - 1);
}

// The order decides ties in closestCommandWord: the earlier word wins.
QStringList everyWordTyped()
{
    QStringList words;
    for (const CommandUsage& usage : commandUsages()) {
        words.append(QString::fromUtf8(usage.word));
    }
    words.append({u"help"_s, u"--help"_s, u"-h"_s, u"--version"_s, u"-V"_s});
    return words;
}

// The pointer leads into the static table and stays valid; it is null for a word without an entry.
const CommandUsage* usageOf(const char* word)
{
    for (const CommandUsage& usage : commandUsages()) {
        if (std::strcmp(usage.word, word) == 0) {
            return &usage;
        }
    }
    return nullptr;
}

} // namespace

const QList<CommandUsage>& commandUsages()
{
    static const QList<CommandUsage> usages{
        {"list", "list", ""},
        {"run", "run <profile> -- <cmd\u2026>", ""},
        {"add", "add [<folder>]",
         QT_TRANSLATE_NOOP("CommandUsage", "make the folder (default: this one) a project")},
        {"remove", "remove [--yes]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "forget this project and delete its profiles from the keyring; .env stays")},
        {"switch", "switch <profile>",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "write the profile to .env; --save-edits or --discard-edits for edits in .env")},
        {"status", "status [--all]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "what needs attention here (--all: in every project); exit 3 when anything does")},
        {"prune", "prune [--yes]",
         QT_TRANSLATE_NOOP("CommandUsage", "delete the keyring texts that no project lists")},
        {"trash", "trash [--yes]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "move the profile files left beside this project to the Trash; .env stays")},
        {"diff", "diff <profile> [<other>]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "keys that differ from the other profile (default: .env); exit 3 when any do")},
        {"lint", "lint [<profile>]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "lines other programs read otherwise (default: .env); exit 3 when any do")},
        {"edit", "edit <profile>",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "change it in your editor; --keep-edits or --discard-edits for edits in .env; "
             "--from-file <f> starts from a text edit kept")},
        {"export", "export <p> [--format <f>]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "the profile's variables for eval; --format sh (default), fish, json or dotenv; "
             "--stamp prints a file that direnv can watch for its changes")},
        {"new", "new <name> [--from <p>]",
         QT_TRANSLATE_NOOP(
             "CommandUsage",
             "a new profile, a copy of the active one (or of --from); --from-env keeps .env's text "
             "when no profile is active")},
        {"rename", "rename <profile> <name>",
         QT_TRANSLATE_NOOP("CommandUsage", "give the profile another name")},
        {"delete", "delete <profile> [--yes]",
         QT_TRANSLATE_NOOP("CommandUsage", "delete the profile from the keyring")},
        {"protect", "protect <profile>",
         QT_TRANSLATE_NOOP("CommandUsage", "ask for the password before it is shown or used")},
        {"unprotect", "unprotect <profile>",
         QT_TRANSLATE_NOOP("CommandUsage", "stop asking for the password (asks for it once)")},
    };
    return usages;
}

std::optional<QString> closestCommandWord(const QString& typed)
{
    constexpr qsizetype farthest = 2;
    const QString folded = typed.toLower();
    std::optional<QString> closest;
    // One more than the farthest distance allowed, so that a word exactly two steps away still
    // counts.
    qsizetype closestDistance = farthest + 1;
    for (const QString& word : everyWordTyped()) {
        const qsizetype distance = editDistance(folded, word.toLower());
        // A word of two letters is reached from almost anything in two steps: that is no guess.
        if (distance < closestDistance && distance < word.size()) {
            // The word is kept as the table spells it, not folded: "-v" first finds "-h" at
            // distance 1, then "-V" at 0, and "-V" is the answer.
            closest = word;
            closestDistance = distance;
        }
    }
    return closest;
}

QString usageText()
{
    return CommandUsageText::tr(
        "usage: quorvel list                       profiles of the project you're in (* = active)\n"
        "       quorvel run <profile> -- <cmd\u2026>    run <cmd> with that profile's variables, "
        "without touching .env");
}

QString helpText()
{
    QString text = usageText();
    for (const CommandUsage& usage : commandUsages()) {
        // The text already begins with the lines for list and run, whose descriptions are empty;
        // without this they would appear twice.
        if (std::strlen(usage.description) == 0) {
            continue;
        }
        const QString synopsis = helpIndent + u"quorvel "_s + QString::fromUtf8(usage.synopsis);
        // Padding to one less and adding a space leaves a gap even after a synopsis that fills the
        // column. The one for export is 40 characters with its indent: one space of padding and
        // this one bring its description to column 42.
        text += u'\n' + synopsis.leftJustified(descriptionColumn - 1) + u' ' +
                CommandUsageText::tr(usage.description);
    }
    text += u'\n' + (helpIndent + u"quorvel help"_s).leftJustified(descriptionColumn) +
            CommandUsageText::tr("this list; man quorvel tells more");
    return text;
}

int usageFailure(const char* word, const QString& why)
{
    const CommandUsage* usage = usageOf(word);
    // A word without an entry stands in for its own synopsis, so the line is still complete.
    const QString synopsis = usage ? QString::fromUtf8(usage->synopsis) : QString::fromUtf8(word);
    // All three values go in with one arg call, so a "%1" inside `why` is printed as it is. A
    // missing name for switch gives "quorvel switch: needs one profile (usage: quorvel switch
    // <profile>)".
    return fail(CommandUsageText::tr("quorvel %1: %2 (usage: quorvel %3)")
                    .arg(QString::fromUtf8(word), why, synopsis));
}
