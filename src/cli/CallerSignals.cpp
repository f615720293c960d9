#include "CallerSignals.h"

#include <pthread.h>

CallerSignals::CallerSignals()
{
    for (int signo = 1; signo < NSIG; ++signo) {
        m_recorded[signo] = ::sigaction(signo, nullptr, &m_actions[signo]) == 0;
    }
    ::pthread_sigmask(SIG_SETMASK, nullptr, &m_mask);
}

void CallerSignals::restore() const
{
    // SIGKILL and SIGSTOP refuse a new disposition; they cannot have been changed either.
    for (int signo = 1; signo < NSIG; ++signo) {
        if (m_recorded[signo]) {
            ::sigaction(signo, &m_actions[signo], nullptr);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
}
