#pragma once

#include <QString>
#include <functional>
#include <optional>

// How a presence check talks to the user: the terminal for the command line, a dialog in the
// application. Called on the thread that runs the check.
class PasswordConversation
{
public:
    // Takes the answer to a question; none when the user cancelled.
    using Answer = std::function<void(std::optional<QString>)>;

    virtual ~PasswordConversation() = default;

    // Shows what the check is for. False when the user cannot be reached at all; the check then
    // answers no without prompting.
    virtual bool start(const QString& reason) = 0;
    // Asks one question of the authentication service; none when the user cancelled.
    virtual std::optional<QString> ask(const QString& prompt, bool echo) = 0;
    // The same question for a thread that must keep running its event loop meanwhile: a dialog
    // answers when the user is done with it, later, on this thread. Called once per question;
    // the answer is given exactly once.
    virtual void askLater(const QString& prompt, bool echo, Answer answer)
    {
        answer(ask(prompt, echo));
    }
    virtual void tell(const QString& message, bool isError) = 0;
    // The check is over; whatever start() brought onto the screen may go. False when the user
    // called the check off while the service was busy, a fingerprint reader say: the check then
    // answers no, whatever the service found.
    virtual bool finish() { return true; }
};
