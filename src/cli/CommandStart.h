#pragma once

#include "CommandArguments.h"
#include "CommandSession.h"

#include <QString>
#include <memory>
#include <optional>

// How the commands about the project the current directory is in begin. A step that cannot go
// on prints the one line that says why, and the command then ends with status 1.

// The one profile the command's words name; none when they name none or more, or give an option
// the command does not take.
std::optional<QString> namedProfile(const char* word, const CommandArguments& arguments);

// A session for a command about the project.
std::unique_ptr<CommandSession> openProjectSession();

// A session for a command about one of the project's profiles, with the keyring open.
std::unique_ptr<CommandSession> openProfileSession(const QString& profile);
