#pragma once

#include "Project.h"

#include <QList>
#include <QString>
#include <optional>

// The command-line side of the executable, decided before anything graphical exists.

// Runs "list", "run", the help words and the version words and returns the exit status; none
// for every other start, which belongs to the application. `run` does not return when the
// command starts.
std::optional<int> handleCommandLine(int argc, char* argv[]);

// Writes the message and a line feed to standard error in one write; returns 1.
int fail(const QString& message);

// The innermost project whose folder contains the directory; symbolic links resolved on both
// sides. A project at /code/app does not contain /code/app-old.
std::optional<Project> containingProject(const QString& directory, const QList<Project>& projects);

// The project that contains the current directory, from the stored project list.
std::optional<Project> currentProject();

QString usageText();
QString notInsideProjectMessage();
