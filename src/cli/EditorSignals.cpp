#include "EditorSignals.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 4> editorSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// A signal handler can reach nothing but globals.
volatile sig_atomic_t s_endingSignal = 0;
int s_pipe[2] = {-1, -1};

bool asksForEnd(int signo, const siginfo_t* info)
{
    if (signo == SIGTERM || signo == SIGHUP) {
        return true;
    }
    // The terminal's Ctrl-C comes from the kernel, to the editor as well: the editor's to act
    // on. A SIGINT that a process sent to this one alone is a request to stop.
    return signo == SIGINT && info != nullptr && info->si_code != SI_KERNEL;
}

void onSignal(int signo, siginfo_t* info, void*)
{
    if (!asksForEnd(signo, info)) {
        return;
    }
    const int savedErrno = errno;
    if (s_endingSignal == 0) {
        s_endingSignal = signo;
    }
    const char note = 'x';
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &note, 1);
    errno = savedErrno;
}

} // namespace

EditorSignals::EditorSignals()
{
    s_endingSignal = 0;
    const bool noted = ::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
    struct sigaction action = {};
    ::sigemptyset(&action.sa_mask);
    for (const int signo : editorSignals) {
        ::sigaddset(&action.sa_mask, signo);
    }
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    action.sa_sigaction = &onSignal;
    for (std::size_t i = 0; i < editorSignals.size(); ++i) {
        const int signo = editorSignals[i];
        if (::sigaction(signo, nullptr, &m_previous[i]) != 0 ||
            m_previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        const bool ends = signo == SIGTERM || signo == SIGHUP;
        if (signo == SIGQUIT || !noted) {
            struct sigaction plain = {};
            ::sigemptyset(&plain.sa_mask);
            plain.sa_handler = ends ? SIG_DFL : SIG_IGN;
            m_changed[i] = ::sigaction(signo, &plain, nullptr) == 0;
            continue;
        }
        m_changed[i] = ::sigaction(signo, &action, nullptr) == 0;
    }
}

EditorSignals::~EditorSignals()
{
    for (std::size_t i = 0; i < editorSignals.size(); ++i) {
        if (m_changed[i]) {
            ::sigaction(editorSignals[i], &m_previous[i], nullptr);
        }
    }
    for (int& end : s_pipe) {
        if (end >= 0) {
            ::close(end);
        }
        end = -1;
    }
}

int EditorSignals::descriptor() const
{
    return s_pipe[0];
}

int EditorSignals::endingSignal() const
{
    return s_endingSignal;
}

void EditorSignals::endBy(int signo)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signo, &fallback, nullptr);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, signo);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
    // Reached only when the signal cannot end this process; the status a shell would give.
    std::_Exit(128 + signo);
}
