#pragma once

#include <QString>

// The names a shell sets, keeps read-only or acts on for itself. Handed to the shell by an
// export, such a name runs a command at the next prompt, gives a root shell another user id, or
// stops the evaluation halfway at a read-only one; `run` passes them to the program it starts,
// which is no shell reading them for itself.
namespace ShellOwnVariables {

// The names of bash, zsh and dash together: a text for sh does not know which of them evaluates
// it.
bool isOwnedBySh(const QString& name);
bool isOwnedByFish(const QString& name);

} // namespace ShellOwnVariables
