#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// quorvel export <profile> [--format sh|fish|json|dotenv]: the profile's variables on standard
// output, for a shell's eval or another program; nothing else goes there. With --stamp, the
// path of a file whose modification time moves whenever the profile changes, for a shell hook
// to watch; no password is asked and nothing of the profile is printed.
QCoro::Task<int> exportCommand(QStringList words);
