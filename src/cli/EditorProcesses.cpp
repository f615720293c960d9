#include "EditorProcesses.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The fields after the command's name, which may hold blanks and parentheses itself: state,
// then the parent's id.
QByteArray statFields(pid_t process)
{
    QFile stat(u"/proc/"_s + QString::number(process) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 ? QByteArray() : line.mid(nameEnd + 2);
}

QHash<pid_t, QList<pid_t>> childrenByParent()
{
    QHash<pid_t, QList<pid_t>> children;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const pid_t process = static_cast<pid_t>(entry.toInt(&isNumber));
        if (!isNumber)
            continue;
        const QList<QByteArray> fields = statFields(process).split(' ');
        if (fields.size() > 1)
            children[static_cast<pid_t>(fields[1].toInt())].append(process);
    }
    return children;
}

} // namespace

namespace EditorProcesses {

QList<pid_t> tree(pid_t root)
{
    if (root <= 0)
        return {};
    const QHash<pid_t, QList<pid_t>> children = childrenByParent();
    QList<pid_t> found{root};
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (const pid_t child : children.value(found[i])) {
            if (!found.contains(child))
                found.append(child);
        }
    }
    return found;
}

bool hasEnded(pid_t process)
{
    const QByteArray fields = statFields(process);
    return fields.isEmpty() || fields.startsWith('Z') || fields.startsWith('X');
}

void signalAll(const QList<pid_t>& processes, int signo)
{
    for (const pid_t process : processes) {
        ::kill(process, signo);
        ::kill(process, SIGCONT);
    }
}

} // namespace EditorProcesses
