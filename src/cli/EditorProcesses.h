#pragma once

#include <QList>
#include <sys/types.h>

// The editor is started through a shell, which runs the editor as a child of its own, and an
// editor may start helpers: ending the edit means ending every process below the one started.
namespace EditorProcesses {

// The process and every process below it, parents before their children; read from /proc.
QList<pid_t> tree(pid_t root);

// Gone, or ended and only waiting to be collected by its parent.
bool hasEnded(pid_t process);

// Sends the signal to each, and a SIGCONT after it, so that a stopped process can act on it.
void signalAll(const QList<pid_t>& processes, int signo);

} // namespace EditorProcesses
