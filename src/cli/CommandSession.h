#pragma once

#include "Store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// The user's projects and keyring as a terminal command works with them: the store the
// application uses, on the stored list, with the user's presence asked on the controlling
// terminal. One per command, made on the main thread once a QCoreApplication exists.
class CommandSession
{
public:
    CommandSession();
    // A session for a command about the project the current directory is in; none, with the
    // line to print in `failure`, when the directory is in no project or no keyring can be
    // reached.
    static std::unique_ptr<CommandSession> forCurrentProject(QString& failure);
    ~CommandSession();
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    // The same for a command about one of its profiles, which needs the keyring open.
    static std::unique_ptr<CommandSession> forProfile(const QString& profile, QString& failure);

    Store& store() { return *m_store; }

    // The project the current directory is in, as the store has it now.
    std::optional<Project> currentProject() const;

    // Why the keyring could not be used when the store last looked, as the one line to print;
    // none when it was open.
    std::optional<QString> keyringProblem() const;
    // The profile's stored text once the user may see it: a protected profile asks for the
    // password first, the action phrase saying what for. None when that fails or the text cannot
    // be read, after the one line that says why is printed.
    QCoro::Task<std::optional<QString>> readAllowedText(QString profile, QString actionPhrase);

    // Fails with why the project list was not saved when its last save wrote nothing, else with
    // the keyring's problem when there is one, since that is what an operation that touched it
    // most likely failed on, else with `otherwise`; returns 1.
    int failWith(const QString& otherwise) const;

private:
    std::unique_ptr<Store> m_store;
};
