#pragma once

// The usage lines are what the dispatcher answers words it cannot run with; whoever starts it
// may want to know them.
#include "CommandUsage.h"

#include <optional>

// The command-line side of the executable, decided before anything graphical exists.

// Runs the commands, the help words and the version words and returns the exit status, and
// refuses every other first word; none for a start without arguments or with Qt's own options,
// which belongs to the application. `run` does not return when the
// command starts.
std::optional<int> handleCommandLine(int argc, char* argv[]);
