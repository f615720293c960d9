#pragma once

// quorvel started with a standard output that takes nothing: a full disk, or a pipe whose
// reader has gone, the pipe's signal at its default or ignored as a shell may have left it.
#include "QuorvelProcess.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum class BrokenOutput
{
    fullDisk,
    readerGone,
    readerGoneSignalIgnored,
};

// Standard error is read as usual. The outcome's status is -1 when quorvel did not exit by
// itself (ended by SIGPIPE, say).
inline Outcome runIntoBrokenOutput(const QStringList& arguments, const QString& workingDirectory,
                                   BrokenOutput broken)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    int pipeEnds[2] = {-1, -1};
    if (broken == BrokenOutput::fullDisk) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        detachFromTerminal(process);
    } else {
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            return {};
        }
        ::close(pipeEnds[0]);
        const int writeEnd = pipeEnds[1];
        const bool ignored = broken == BrokenOutput::readerGoneSignalIgnored;
        process.setChildProcessModifier([writeEnd, ignored] {
            ::setsid();
            ::dup2(writeEnd, STDOUT_FILENO);
            ::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
        });
    }
    process.start(TestPaths::quorvelBinary(), arguments);
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    process.closeWriteChannel();
    return finish(process);
}

inline const char* brokenOutputName(BrokenOutput broken)
{
    switch (broken) {
    case BrokenOutput::fullDisk:
        return "full disk";
    case BrokenOutput::readerGone:
        return "reader gone";
    case BrokenOutput::readerGoneSignalIgnored:
        return "reader gone, SIGPIPE ignored";
    }
    return "";
}

// What quorvel says on standard error when its output could not be written.
inline QByteArray brokenOutputError(BrokenOutput broken)
{
    return broken == BrokenOutput::fullDisk
               ? QByteArray("quorvel: could not write the output: No space left on device\n")
               : QByteArray();
}

} // namespace
