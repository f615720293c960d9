#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// A command that works on the store: it gets the words typed after its name and answers the
// exit status once it is done, questions on the terminal included.
using TerminalCommand = QCoro::Task<int> (*)(QStringList words);

struct CommandEntry
{
    const char* word;
    // How it is typed, after "quorvel ", and what it does, as help shows them.
    const char* synopsis;
    const char* description;
    TerminalCommand run; // null for the commands that need no store: list and run
};

// Every command in the order help lists them.
const QList<CommandEntry>& commandTable();
const CommandEntry* findCommand(const char* word);

// The command word, help word or version word that the mistyped word most likely meant: the
// nearest within two typed letters (a swap of neighbours counts as one, case is ignored); none
// when nothing is that near.
std::optional<QString> closestCommandWord(const QString& typed);

// Every command, one line each, as help prints it.
QString helpText();

// A command's words did not make sense: one line saying why and how it is typed; returns 1.
int usageFailure(const char* word, const QString& why);
