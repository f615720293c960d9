#pragma once

#include <array>
#include <csignal>

// The signal dispositions and mask that this process was started with. Libraries change them
// (GLib ignores SIGPIPE for its D-Bus sockets), and an ignored or blocked signal survives exec,
// so a command started in our place has to be given the caller's back.
class CallerSignals
{
public:
    // Records the state of this moment: construct it before any library has run.
    CallerSignals();

    // Puts back every recorded disposition and the calling thread's mask.
    void restore() const;

private:
    std::array<struct sigaction, NSIG> m_actions{};
    std::array<bool, NSIG> m_recorded{};
    sigset_t m_mask{};
};
