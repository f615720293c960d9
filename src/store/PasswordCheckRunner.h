#pragma once

#include "PasswordCheck.h"
#include "PasswordCheckOutcome.h"
#include "PasswordConversation.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <memory>

// The presence check for the thread that runs the event loop. The blocking check runs on a
// worker thread while the caller is suspended; every call of the conversation is made on the
// thread that created the prompt, and the caller resumes there. Questions are put with
// askLater(), so a dialog can wait for the user while that thread runs its event loop; every
// check ends with finish(). Checks run one at a time, in the order they were asked for.
class PasswordCheckRunner
{
public:
    PasswordCheckRunner(std::unique_ptr<PasswordCheck> check,
                        std::unique_ptr<PasswordConversation> conversation);
    // Waits for checks still running or queued; from now on they cannot reach the user and
    // answer no, and a question still open is cancelled.
    ~PasswordCheckRunner();
    PasswordCheckRunner(const PasswordCheckRunner&) = delete;
    PasswordCheckRunner& operator=(const PasswordCheckRunner&) = delete;

    // True only when the user was verified.
    QCoro::Task<bool> confirm(QString reason);
    // How the check ended, for a caller that tells a refusal from a cancel.
    QCoro::Task<PasswordCheckOutcome> check(QString reason);

private:
    QFuture<PasswordCheckOutcome> startCheck(QString reason);

    std::unique_ptr<PasswordCheck> m_check;
    std::unique_ptr<PasswordConversation> m_conversation;
    // Stands in for m_conversation on the worker thread.
    std::unique_ptr<PasswordConversation> m_relay;
    QThreadPool m_worker;
};
