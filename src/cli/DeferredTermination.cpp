#include "DeferredTermination.h"

#include <cstdio>

namespace {

constexpr std::array deferredSignals{SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but globals; the first signal to come is the one to end by.
volatile std::sig_atomic_t notedSignal = 0;

void noteSignal(int number)
{
    if (notedSignal == 0) {
        notedSignal = number;
    }
}

} // namespace

DeferredTermination::DeferredTermination()
{
    notedSignal = 0;
    struct sigaction noting = {};
    noting.sa_handler = noteSignal;
    ::sigemptyset(&noting.sa_mask);
    // Interrupted system calls resume: the write goes on as if nothing came.
    noting.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < deferredSignals.size(); ++i) {
        struct sigaction& previous = m_previous[i];
        if (::sigaction(deferredSignals[i], nullptr, &previous) != 0 ||
            previous.sa_handler == SIG_IGN) {
            continue;
        }
        m_replaced[i] = ::sigaction(deferredSignals[i], &noting, nullptr) == 0;
    }
}

DeferredTermination::~DeferredTermination()
{
    release();
}

void DeferredTermination::release()
{
    if (m_released) {
        return;
    }
    m_released = true;
    for (std::size_t i = 0; i < deferredSignals.size(); ++i) {
        if (m_replaced[i]) {
            ::sigaction(deferredSignals[i], &m_previous[i], nullptr);
        }
    }
    const int noted = notedSignal;
    if (noted == 0) {
        return;
    }
    // What the command printed about the write is true, and is what its user reads last.
    std::fflush(stdout);
    ::raise(noted);
}
