#pragma once

#include "PasswordConversation.h"

// Talks to the user through the controlling terminal only: the standard streams belong to the
// command being run and may be redirected. Without a controlling terminal nobody can be asked.
class TerminalConversation : public PasswordConversation
{
public:
    TerminalConversation() = default;
    ~TerminalConversation() override;
    TerminalConversation(const TerminalConversation&) = delete;
    TerminalConversation& operator=(const TerminalConversation&) = delete;

    // Reaches the controlling terminal without saying anything yet; false when there is none.
    bool open();
    bool start(const QString& reason) override;
    // Secret answers are typed with echo off; end of input on the terminal cancels.
    std::optional<QString> ask(const QString& prompt, bool echo) override;
    void tell(const QString& message, bool isError) override;

private:
    int m_tty = -1;
};
