#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// quorvel lint [<profile>]: the lines of the profile (default: .env) that other programs read
// otherwise than quorvel run, one a line, never a value.
QCoro::Task<int> lintCommand(QStringList words);
