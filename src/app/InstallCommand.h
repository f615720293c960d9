#pragma once

#include <QString>

// The shell command that links the executable as /usr/local/bin/quorvel, so that the command
// line finds it. The path is always single-quoted for a POSIX shell.
QString installCommand(const QString& executablePath);

// Puts installCommand of the running executable on the clipboard; nothing is run.
void copyInstallCommand();
