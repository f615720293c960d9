#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// The commands about a whole project: adding and removing it, switching its .env, and checking
// it. Each takes the words typed after its name and answers the exit status.
QCoro::Task<int> addCommand(QStringList words);
QCoro::Task<int> removeCommand(QStringList words);
QCoro::Task<int> switchCommand(QStringList words);
QCoro::Task<int> statusCommand(QStringList words);
QCoro::Task<int> diffCommand(QStringList words);
