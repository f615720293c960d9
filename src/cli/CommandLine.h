#pragma once

#include "Project.h"

#include <QList>
#include <QString>
#include <optional>

// The command-line side of the executable, decided before anything graphical exists.

// Runs the commands, the help words and the version words and returns the exit status, and
// refuses every other first word; none for a start without arguments or with Qt's own options,
// which belongs to the application. `run` does not return when the
// command starts.
std::optional<int> handleCommandLine(int argc, char* argv[]);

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

// The path with every symbolic link resolved, for telling whether two paths are one folder; the
// cleaned absolute path when it cannot be resolved.
QString resolvedPath(const QString& path);

// The innermost project whose folder contains the directory; symbolic links resolved on both
// sides. A project at /code/app does not contain /code/app-old.
std::optional<Project> containingProject(const QString& directory, const QList<Project>& projects);

// The project that contains the current directory, from the stored project list.
std::optional<Project> currentProject();

// The two lines that say how list and run are typed.
QString usageText();
// Why no project contains the current directory: the directory was deleted, the stored list is
// damaged, or the folder was simply never added.
QString notInsideProjectMessage();
