#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// quorvel edit <profile> [--keep-edits | --discard-edits]: the profile's text in the user's
// editor, saved when the editor ends well, .env following when the profile is active.
QCoro::Task<int> editCommand(QStringList words);
