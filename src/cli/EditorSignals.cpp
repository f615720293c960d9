/*
 * Changes how this process takes four signals while an object lives, then puts the saved handling
 * back. The constructor copies the folder's path into a global before it installs a handler,
 * because onEnd may run at once and removes whatever folder that global names. The destructor
 * restores just the signals the constructor changed, and clears the path after that.
 */
#include "EditorSignals.h"

#include "PrivateEditFolder.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr std::array<int, 4> editorSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// A signal handler can reach nothing but globals: the folder it removes lives here.
char s_folder[PATH_MAX] = {};

void onEnd(int signo)
{
    const int savedErrno = errno;
    PrivateEditFolder::removeFolder(s_folder);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signo, &fallback, nullptr);
    // Blocked until this handler returns, then ends the process as the sender meant.
    ::raise(signo);
    errno = savedErrno;
}

bool endsProcess(int signo)
{
    return signo == SIGTERM || signo == SIGHUP;
}

} // namespace

EditorSignals::EditorSignals(const char* folder)
{
    std::strncpy(s_folder, folder, sizeof s_folder - 1);
    struct sigaction action = {};
    ::sigemptyset(&action.sa_mask);
    // While one of these signals is being handled the others wait, so a SIGHUP cannot cut into the
    // removal that a SIGTERM began.
    for (const int signo : editorSignals)
        ::sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < editorSignals.size(); ++i) {
        const int signo = editorSignals[i];
        if (::sigaction(signo, nullptr, &m_previous[i]) != 0 || m_previous[i].sa_handler == SIG_IGN)
            continue;
        action.sa_handler = endsProcess(signo) ? &onEnd : SIG_IGN;
        m_changed[i] = ::sigaction(signo, &action, nullptr) == 0;
    }
}

EditorSignals::~EditorSignals()
{
    for (std::size_t i = 0; i < editorSignals.size(); ++i) {
        if (m_changed[i])
            ::sigaction(editorSignals[i], &m_previous[i], nullptr);
    }
    s_folder[0] = '\0';
}
