#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

// The editor is started through a shell, which runs the editor as a child of its own, and an
// editor may start helpers: ending the edit means ending every process below the one started.
namespace EditorProcesses {

// A process as it was found: its id, and its start time, which tells it from a later process
// that was given the same id once it had ended.
struct Process
{
    pid_t pid = 0;
    QByteArray startTime;
};

// The process and every process below it, parents before their children; read from /proc.
QList<Process> tree(pid_t root);

// Gone, ended and only waiting to be collected by its parent, or its id given to another.
bool hasEnded(const Process& process);

// Sends the signal to each that still runs, and a SIGCONT after it, so that a stopped process
// can act on it.
void signalAll(const QList<Process>& processes, int signo);

} // namespace EditorProcesses
