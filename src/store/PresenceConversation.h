#pragma once

#include <QString>
#include <optional>

// How a presence check talks to the user: the terminal for the command line, a dialog in the
// application. Called on the thread that runs the check.
class PresenceConversation
{
public:
    virtual ~PresenceConversation() = default;

    // Shows what the check is for. False when the user cannot be reached at all; the check then
    // answers no without prompting.
    virtual bool start(const QString& reason) = 0;
    // Asks one question of the authentication service; none when the user cancelled.
    virtual std::optional<QString> ask(const QString& prompt, bool echo) = 0;
    virtual void tell(const QString& message, bool isError) = 0;
};
