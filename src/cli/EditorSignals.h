#pragma once

#include <array>
#include <csignal>

// The signals of a terminal while an editor runs in the foreground, as git treats them: Ctrl-C
// and Ctrl-\ reach the editor too, which decides what they mean, so this process ignores them
// and looks at how the editor ended. SIGTERM and SIGHUP still end this process, but the folder
// with the text goes first. One instance at a time; its end puts the previous handling back.
// A signal the caller had this process ignore (nohup) stays ignored.
class EditorSignals
{
public:
    // `folder` is removed by the handler; it is copied, and must fit in PATH_MAX.
    explicit EditorSignals(const char* folder);
    ~EditorSignals();
    EditorSignals(const EditorSignals&) = delete;
    EditorSignals& operator=(const EditorSignals&) = delete;

private:
    std::array<struct sigaction, 4> m_previous{};
    std::array<bool, 4> m_changed{};
};
