#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// The profiles window's maintenance from a terminal, on the current project's profiles. Each
// takes the words typed after its name and answers the exit status.
QCoro::Task<int> newCommand(QStringList words);
QCoro::Task<int> renameCommand(QStringList words);
QCoro::Task<int> deleteCommand(QStringList words);
QCoro::Task<int> protectCommand(QStringList words);
QCoro::Task<int> unprotectCommand(QStringList words);
