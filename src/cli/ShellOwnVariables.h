#pragma once

#include "ExportFormat.h"

#include <QString>

// The names a shell sets, keeps read-only or acts on for itself. Handed to the shell by an
// export, such a name runs a command at the next prompt, gives a root shell another user id, or
// stops the evaluation halfway at a read-only one; `run` passes them to the program it starts,
// which is no shell reading them for itself.
namespace ShellOwnVariables {

// For the sh format the names of bash, zsh and dash together: the text does not know which of
// them evaluates it.
bool isOwnedByShell(const QString& name, ExportFormat format);

} // namespace ShellOwnVariables
