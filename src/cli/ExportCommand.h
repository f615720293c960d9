#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// quorvel export <profile> [--format sh|fish|json|dotenv]: the profile's variables on standard
// output, for a shell's eval or another program; nothing else goes there.
QCoro::Task<int> exportCommand(QStringList words);
