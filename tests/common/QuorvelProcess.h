#pragma once

// The real quorvel binary started as a user starts it: from a script without a terminal, or
// from a shell on a pseudo-terminal where a password prompt appears and keys can be typed.
#include "TestPaths.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome finish(QProcess& process)
{
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A null-terminated argument array like main's argv, owning its strings.
class ArgumentVector
{
public:
    ArgumentVector(const QByteArray& program, const QStringList& arguments) : m_storage{program}
    {
        for (const QString& argument : arguments) {
            m_storage.append(argument.toUtf8());
        }
        for (QByteArray& argument : m_storage) {
            m_pointers.push_back(argument.data());
        }
        m_pointers.push_back(nullptr);
    }

    char** data() { return m_pointers.data(); }
    int size() const { return static_cast<int>(m_storage.size()); }
    char* operator[](size_t index) { return m_pointers[index]; }

private:
    QByteArrayList m_storage;
    std::vector<char*> m_pointers;
};

// Starts the child in a new session so that it has no controlling terminal, whatever the
// terminal of whoever runs the tests.
void detachFromTerminal(QProcess& process)
{
    process.setChildProcessModifier([] { ::setsid(); });
}

// Runs in a child between fork and exec, so it may only make async-signal-safe calls.
using ChildSetUp = void (*)();

// quorvel started as a shell starts it: in a session of its own whose controlling terminal is
// a pseudo-terminal (where the password prompt appears, and where the keys typed here go);
// standard output and error are pipes read to their end by finish().
class TerminalRun
{
public:
    TerminalRun() = default;
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    ~TerminalRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int descriptor : {m_master, m_out, m_err}) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    }

    bool start(const QStringList& arguments, const QString& workingDirectory,
               ChildSetUp setUp = nullptr)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            return false;
        }
        const QByteArray terminal = ::ptsname(m_master);
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return false;
        }
        // Everything the child needs is made before fork: it may not allocate.
        ArgumentVector argv(TestPaths::quorvelBinaryPath, arguments);
        const QByteArray folder = QFile::encodeName(workingDirectory);

        m_pid = ::fork();
        if (m_pid == 0) {
            ::setsid();
            const int tty = ::open(terminal.constData(), O_RDWR);
            if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0 || ::chdir(folder.constData()) != 0) {
                ::_exit(127);
            }
            ::dup2(tty, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            if (tty > STDERR_FILENO) {
                ::close(tty);
            }
            if (setUp) {
                setUp();
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        return m_pid > 0;
    }

    // Reads what the terminal shows until marker appears in it; false if it does not in 10 s.
    bool waitFor(const QByteArray& marker)
    {
        QElapsedTimer timer;
        timer.start();
        while (!shown.contains(marker) && timer.elapsed() < 10000) {
            pollfd terminal{m_master, POLLIN, 0};
            if (::poll(&terminal, 1, 100) > 0) {
                readInto(m_master, shown);
            }
        }
        return shown.contains(marker);
    }

    bool type(const QByteArray& keys)
    {
        return ::write(m_master, keys.constData(), static_cast<size_t>(keys.size())) == keys.size();
    }

    // Reads standard output and error to their end and reaps the process: its wait status, or
    // none when it did not end within 20 s.
    std::optional<int> finish()
    {
        QElapsedTimer timer;
        timer.start();
        std::array<pollfd, 3> streams{
            {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}, {m_master, POLLIN, 0}}};
        std::array<QByteArray*, 3> sinks{&out, &err, &shown};
        while ((streams[0].fd >= 0 || streams[1].fd >= 0) && timer.elapsed() < 20000) {
            if (::poll(streams.data(), streams.size(), 100) <= 0) {
                continue;
            }
            for (std::size_t i = 0; i < streams.size(); ++i) {
                // A closed pipe ends in a read of 0 bytes, a pseudo-terminal nobody holds in EIO.
                if (streams[i].revents != 0 && !readInto(streams[i].fd, *sinks[i])) {
                    streams[i].fd = -1;
                }
            }
        }
        if (streams[0].fd >= 0 || streams[1].fd >= 0) {
            return std::nullopt;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid) {
            return std::nullopt;
        }
        m_pid = -1;
        return status;
    }

    // True when the command has written to its standard output and it was not read yet.
    bool outputWaiting() const
    {
        pollfd output{m_out, POLLIN, 0};
        return ::poll(&output, 1, 0) > 0 && (output.revents & POLLIN);
    }

    QByteArray shown;
    QByteArray out;
    QByteArray err;

private:
    static bool readInto(int descriptor, QByteArray& sink)
    {
        char buffer[4096];
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n > 0) {
            sink.append(buffer, n);
        }
        return n > 0 || (n < 0 && errno == EINTR);
    }

    pid_t m_pid = -1;
    int m_master = -1;
    int m_out = -1;
    int m_err = -1;
};

} // namespace

namespace {

// quorvel run from a script: no terminal, nothing on standard input.
inline Outcome
runQuorvel(const QStringList& arguments, const QString& workingDirectory,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    detachFromTerminal(process);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(TestPaths::quorvelBinary(), arguments);
    process.closeWriteChannel();
    return finish(process);
}

} // namespace
