/*
 * Finds a process and its descendants by reading /proc, and sends signals to such a list later. A
 * tree is a snapshot: one pass groups the processes by parent, then a walk follows those groups
 * down from the root. Each entry pairs the id with its start time, and later checks compare both,
 * since the system may give a freed id to a new process.
 */
#include "EditorProcesses.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The fields of /proc/<pid>/stat after the command's name, which may hold blanks and
// parentheses itself: the state first, then the parent's id; the start time is the 20th.
constexpr qsizetype stateField = 0;
constexpr qsizetype parentField = 1;
constexpr qsizetype startTimeField = 19;

QList<QByteArray> statFields(pid_t process)
{
    QFile stat(u"/proc/"_s + QString::number(process) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    // In "7 (a) b) S 1 ..." the last parenthesis ends the name; skipping it and the blank puts S
    // at index 0 and parent 1 at index 1.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0) {
        return {};
    }
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Either empty or long enough to index the start time, so callers need only test for empty.
    return fields.size() > startTimeField ? fields : QList<QByteArray>();
}

// Every process there is, with its start time, by the id of its parent.
QHash<pid_t, QList<EditorProcesses::Process>> childrenByParent()
{
    QHash<pid_t, QList<EditorProcesses::Process>> children;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const pid_t process = static_cast<pid_t>(entry.toInt(&isNumber));
        const QList<QByteArray> fields = isNumber ? statFields(process) : QList<QByteArray>();
        if (!fields.isEmpty()) {
            children[static_cast<pid_t>(fields[parentField].toInt())].append(
                {process, fields[startTimeField]});
        }
    }
    return children;
}

} // namespace

namespace EditorProcesses {

QList<Process> tree(pid_t root)
{
    const QList<QByteArray> rootFields = root > 0 ? statFields(root) : QList<QByteArray>();
    if (rootFields.isEmpty()) {
        return {};
    }
    const QHash<pid_t, QList<Process>> children = childrenByParent();
    QList<Process> found{{root, rootFields[startTimeField]}};
    // Walked by index because the list grows meanwhile: children appended here get their own turn
    // later.
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (const Process& child : children.value(found[i].pid)) {
            const bool known = std::any_of(found.cbegin(), found.cend(),
                                           [&](const Process& p) { return p.pid == child.pid; });
            if (!known) {
                found.append(child);
            }
        }
    }
    return found;
}

bool hasEnded(const Process& process)
{
    const QList<QByteArray> fields = statFields(process.pid);
    // A different start time means the id was reused, so the recorded process is gone.
    if (fields.isEmpty() || fields[startTimeField] != process.startTime) {
        return true;
    }
    const QByteArray& state = fields[stateField];
    return state == "Z" || state == "X";
}

void signalAll(const QList<Process>& processes, int signo)
{
    for (const Process& process : processes) {
        // The list may be seconds old when SIGKILL follows, so each entry is checked just before
        // its signal.
        if (hasEnded(process)) {
            continue;
        }
        ::kill(process.pid, signo);
        ::kill(process.pid, SIGCONT);
    }
}

} // namespace EditorProcesses
