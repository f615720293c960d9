#pragma once

#include <QString>
#include <optional>

// Puts a yes-or-no question on the controlling terminal, never on the standard streams, which
// may be a pipe. True only for "y" or "yes"; none when there is no terminal to ask on.
std::optional<bool> askOnTerminal(const QString& question);
