#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// quorvel edit <profile> [--keep-edits | --discard-edits] [--from-file <file>]: the profile's
// text (or the file's) in the user's editor, saved when the editor ends well and the profile is
// still as the edit found it, .env following when the profile is active. A text that cannot be
// saved is kept, and the line that says so names the --from-file command that saves it.
QCoro::Task<int> editCommand(QStringList words);
