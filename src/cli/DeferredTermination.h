#pragma once

#include <array>
#include <csignal>

// Holds SIGTERM, SIGINT and SIGHUP back while a command writes what has to be whole (.env and
// the project list a switch writes together): a signal that comes meanwhile is noted, and once
// the write is over the process ends by it, as it would have without the wait. Blocking the
// signals would not do: the keyring library's threads could take them and die mid-write.
// A signal the process was started ignoring stays ignored. One instance at a time.
class DeferredTermination
{
public:
    DeferredTermination();
    ~DeferredTermination();
    DeferredTermination(const DeferredTermination&) = delete;
    DeferredTermination& operator=(const DeferredTermination&) = delete;

    // Puts the dispositions back and, when a signal came, flushes standard output and ends the
    // process by that signal. Returns only when none came.
    void release();

private:
    std::array<struct sigaction, 3> m_previous{};
    std::array<bool, 3> m_replaced{};
    bool m_released = false;
};
