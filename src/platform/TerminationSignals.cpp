/*
 * Carries termination signals from the asynchronous handler to the Qt event loop through a
 * non-blocking socket pair. install() sets the process-wide write end, then the handlers, then a
 * notifier on the read end; the handler's byte wakes that notifier, and drain() empties the pair
 * and emits the signal. uninstall() undoes this and serves both the destructor and an install()
 * that fails halfway.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but globals; this is the one place that holds one.
volatile std::sig_atomic_t handlerWriteEnd = -1;

void onTerminationSignal(int number)
{
    // The handler can run between a failing call and the code that reads its errno, which write()
    // may overwrite.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // Non-blocking: when the pair is full, a wake-up is pending already and the byte can go.
    [[maybe_unused]] const ssize_t written = ::write(handlerWriteEnd, &byte, 1);
    errno = savedErrno;
}

bool startedIgnoring(int number)
{
    struct sigaction current = {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals()
{
    uninstall();
}

bool TerminationSignals::install()
{
    if (m_writeEnd >= 0 || handlerWriteEnd >= 0) {
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    // Set before the first sigaction(), so that a signal arriving right after it finds a
    // descriptor to write to.
    handlerWriteEnd = m_writeEnd;

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    ::sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the main thread's work goes on as if nothing came.
    action.sa_flags = SA_RESTART;
    for (const int number : handledSignals) {
        if (!startedIgnoring(number) && ::sigaction(number, &action, nullptr) != 0) {
            uninstall();
            return false;
        }
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
    return true;
}

void TerminationSignals::drain()
{
    std::array<char, 64> bytes;
    // The read end is non-blocking, so the loop ends once the pair is empty: SIGTERM and SIGINT
    // pending together are two bytes but one emission.
    while (::read(m_readEnd, bytes.data(), bytes.size()) > 0) {
    }
    Q_EMIT terminationRequested();
}

void TerminationSignals::uninstall()
{
    if (m_writeEnd < 0) {
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    // Handlers go before the descriptors: one that ran after the close could write to a number
    // reused elsewhere.
    for (const int number : handledSignals) {
        struct sigaction current = {};
        if (::sigaction(number, nullptr, &current) == 0 &&
            current.sa_handler == onTerminationSignal) {
            ::sigaction(number, &fallback, nullptr);
        }
    }
    m_notifier.reset();
    handlerWriteEnd = -1;
    ::close(m_writeEnd);
    ::close(m_readEnd);
    m_writeEnd = -1;
    m_readEnd = -1;
}
