#pragma once

#include "Project.h"

#include <QList>
#include <QString>
#include <optional>

// Which stored project a command is about: the one the current directory is in.

// The path with every symbolic link resolved, for telling whether two paths are one folder; the
// cleaned absolute path when it cannot be resolved.
QString resolvedPath(const QString& path);

// The innermost project whose folder contains the directory; symbolic links resolved on both
// sides. A project at /code/app does not contain /code/app-old.
std::optional<Project> containingProject(const QString& directory, const QList<Project>& projects);

// The project that contains the current directory, from the stored project list.
std::optional<Project> currentProject();

// Why no project contains the current directory: the directory was deleted, the stored list is
// damaged, or the folder was simply never added.
QString notInsideProjectMessage();
