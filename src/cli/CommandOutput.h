#pragma once

#include "Project.h"

#include <QByteArray>
#include <QString>

// What a command prints. Standard output and standard error are one per process, and so is what
// became of a write to them: a command's status depends on it.

// Writes the message and a line feed to standard error in one write.
void printError(const QString& message);
// The same for a failure; returns 1, the status of every failure.
int fail(const QString& message);

// Writes the line and a line feed to standard output. Once a write fails nothing more is
// written, and the command ends with status 1: with "quorvel: could not write the output:" and
// the system's reason on standard error, or silently when the reader closed the pipe.
void printLine(const QString& line);
// Bytes as they are, through the same checked write as printLine.
void printText(const QByteArray& text);

// The project's name, then its profiles one a line, the active one marked "* ".
void printProfiles(const Project& project);

// The status a command ends with once its output is counted in: its own while every line got
// out, else 1 after saying why, as printLine has it.
int checkedOutput(int status);
