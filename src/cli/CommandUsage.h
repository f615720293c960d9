#pragma once

#include <QList>
#include <QString>
#include <optional>

// How each command is typed and what it does, as help and the usage failures say it. Kept apart
// from the commands themselves, which all say how they are typed when their words make no sense.
struct CommandUsage
{
    const char* word;
    // How it is typed, after "quorvel ", and what it does, as help shows them.
    const char* synopsis;
    const char* description; // empty for list and run: the usage lines say what they do
};

// Every command in the order help lists them.
const QList<CommandUsage>& commandUsages();

// The command word, help word or version word that the mistyped word most likely meant: the
// nearest within two typed letters (a swap of neighbours counts as one, case is ignored); none
// when nothing is that near.
std::optional<QString> closestCommandWord(const QString& typed);

// The two lines that say how list and run are typed.
QString usageText();

// Every command, one line each, as help prints it.
QString helpText();

// A command's words did not make sense: one line saying why and how it is typed; returns 1.
int usageFailure(const char* word, const QString& why);
