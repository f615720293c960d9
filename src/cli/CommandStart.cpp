/*
 * Turns a command's words and the current directory into a profile name or a session. When that
 * fails, the reason has been printed and the result is empty, so the caller has only to return 1.
 */
#include "CommandStart.h"

#include "CommandOutput.h"
#include "CommandUsage.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

std::optional<QString> namedProfile(const char* word, const CommandArguments& arguments)
{
    if (const std::optional<QString> misuse = arguments.misuse(
            1, 1, QCoreApplication::translate("CommandStart", "needs one profile"))) {
        usageFailure(word, *misuse);
        return std::nullopt;
    }
    // There is a first word to take: misuse has refused every count but one.
    return arguments.positional().constFirst();
}

std::unique_ptr<CommandSession> openProjectSession()
{
    QString failure;
    std::unique_ptr<CommandSession> session = CommandSession::forCurrentProject(failure);
    if (!session) {
        fail(failure);
    }
    return session;
}

std::unique_ptr<CommandSession> openProfileSession(const QString& profile)
{
    QString failure;
    std::unique_ptr<CommandSession> session = CommandSession::forProfile(profile, failure);
    if (!session) {
        fail(failure);
    }
    return session;
}
