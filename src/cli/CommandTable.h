#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

// A command that works on the store: it gets the words typed after its name and answers the
// exit status once it is done, questions on the terminal included.
using TerminalCommand = QCoro::Task<int> (*)(QStringList words);

struct CommandEntry
{
    const char* word;
    TerminalCommand run;
};

// Every command that works on the store, in the order help lists them; list and run need no
// store and are not among them.
const QList<CommandEntry>& commandTable();

// The command typed as the word; none for any other word.
TerminalCommand findCommand(const char* word);
