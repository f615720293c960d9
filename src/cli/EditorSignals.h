#pragma once

#include <array>
#include <csignal>

// The signals of a terminal while an editor runs in the foreground. Ctrl-C and Ctrl-\ typed on
// the terminal reach the editor too, which decides what they mean, as git has it: this process
// ignores them and looks at how the editor ended. SIGTERM, SIGHUP, and a SIGINT that was sent
// to this process rather than typed, ask for the edit to end: they are noted, and the
// descriptor becomes readable, so that the event loop ends the editor and keeps the text before
// this process ends as the signal asks (endBy). One instance at a time; its end puts the
// previous handling back. A signal the caller had this process ignore (nohup) stays ignored.
class EditorSignals
{
public:
    EditorSignals();
    ~EditorSignals();
    EditorSignals(const EditorSignals&) = delete;
    EditorSignals& operator=(const EditorSignals&) = delete;

    // Readable once a signal asked for the end; -1 when no such descriptor could be made, and
    // then such a signal ends this process at once, as it would without an editor.
    int descriptor() const;
    // The first signal that asked for the end; 0 while none did.
    int endingSignal() const;

    // Ends this process as the signal does when nothing handles it.
    [[noreturn]] static void endBy(int signo);

private:
    std::array<struct sigaction, 4> m_previous{};
    std::array<bool, 4> m_changed{};
};
