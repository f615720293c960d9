#include "CommandOutput.h"

#include "ControlEscapes.h"
#include "DescriptorWrite.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class CommandOutputText
{
    Q_DECLARE_TR_FUNCTIONS(CommandOutput)
};

// The first error standard output gave, 0 while every line got out.
int outputError = 0;

// A reader that went away answers EPIPE here instead of ending the process in the middle of
// a command, which may be writing .env; the disposition stays as it is, since an editor or a
// command started later inherits that. The signal the write raised is taken back, unless one
// was pending already.
bool writeToStandardOutput(const QByteArray& bytes)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pending;
    const bool wasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    const bool written = writeAll(STDOUT_FILENO, bytes);
    const int error = errno;
    if (!written && error == EPIPE && !wasPending) {
        const timespec noWait = {};
        ::sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = error;
    return written;
}

} // namespace

void printError(const QString& message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

int fail(const QString& message)
{
    printError(message);
    return 1;
}

void printLine(const QString& line)
{
    printText(line.toUtf8() + '\n');
}

void printText(const QByteArray& text)
{
    // After a failed write nothing more is printed: a later line alone would mislead.
    if (outputError != 0) {
        return;
    }
    // Unbuffered, one write at a time: no write is left for exit to fail at unseen.
    if (!writeToStandardOutput(text)) {
        outputError = errno != 0 ? errno : EIO;
    }
}

void printProfiles(const Project& project)
{
    printLine(escapeControls(project.name));
    for (const QString& profile : project.profiles) {
        printLine((project.active == profile ? u"* "_s : u"  "_s) + escapeControls(profile));
    }
}

// What the command did may have been done, but its output was lost: that is a failure. A
// reader that stopped reading (head, a pager quit early) knows it did, so it is not told.
int checkedOutput(int status)
{
    if (outputError == 0) {
        return status;
    }
    if (outputError != EPIPE) {
        printError(CommandOutputText::tr("quorvel: could not write the output: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(outputError))));
    }
    return 1;
}
