#pragma once

#include "Reading.h"

#include <QStringView>

// What direnv's `dotenv` sets when an .envrc runs it, bash evaluating `direnv dotenv bash FILE`:
// direnv 2.32, the one the tests run. The text is split at runs of CR and LF, and each piece must
// be blank, a "#" comment, or an assignment with an optional "export", else direnv refuses the
// whole file; no value goes on over lines. A value is '…', "…" or a run of characters that are
// neither blank nor "#"; a "#" after it begins a comment. Single quotes keep the value as it is;
// double quotes have \n and \r decoded, then a backslash before any character but "$" dropped.
// Every value not in single quotes has $NAME, ${NAME} and ${NAME:-DEFAULT} expanded from the
// file's keys so far, then the environment. bash then refuses keys that are no shell name.
namespace DotEnv::DirenvModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::DirenvModel
