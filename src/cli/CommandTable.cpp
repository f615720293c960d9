/*
 * Maps a typed command word to the coroutine that carries it out. The table is built on first use
 * and stays for the life of the process, and findCommand searches it from the top.
 */
#include "CommandTable.h"

#include "EditCommand.h"
#include "ExportCommand.h"
#include "LintCommand.h"
#include "ProfileCommands.h"
#include "ProjectCommands.h"
#include "PruneCommand.h"

#include <cstring>

const QList<CommandEntry>& commandTable()
{
    static const QList<CommandEntry> table{
        {"add", &addCommand},       {"remove", &removeCommand},   {"switch", &switchCommand},
        {"status", &statusCommand}, {"prune", &pruneCommand},     {"trash", &trashCommand},
        {"diff", &diffCommand},     {"lint", &lintCommand},       {"edit", &editCommand},
        {"export", &exportCommand}, {"new", &newCommand},         {"rename", &renameCommand},
        {"delete", &deleteCommand}, {"protect", &protectCommand}, {"unprotect", &unprotectCommand},
    };
    return table;
}

TerminalCommand findCommand(const char* word)
{
    for (const CommandEntry& entry : commandTable()) {
        // Matches the whole word, case included: "Status" finds nothing, and the caller must test
        // for null before calling the result.
        if (std::strcmp(entry.word, word) == 0) {
            return entry.run;
        }
    }
    return nullptr;
}
