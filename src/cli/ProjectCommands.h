#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// The commands about a whole project: adding and removing it, switching its .env, checking it,
// and clearing away the files its profiles came from. Each takes the words typed after its name and
// answers the exit status.
QCoro::Task<int> addCommand(QStringList words);
QCoro::Task<int> removeCommand(QStringList words);
QCoro::Task<int> switchCommand(QStringList words);
QCoro::Task<int> statusCommand(QStringList words);
QCoro::Task<int> diffCommand(QStringList words);
// Moves the profile files left beside the project to the desktop's trash, after asking.
QCoro::Task<int> trashCommand(QStringList words);
