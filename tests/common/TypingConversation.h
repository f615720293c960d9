#pragma once

#include "PasswordConversation.h"

#include <QString>
#include <QStringList>

// What the person at the presence prompt was asked, and how many checks are over.
struct PromptLog
{
    QStringList reasons;
    int finished = 0;
};

// A person at the presence prompt who types the password at every question (as it is at that
// moment: the test may change it between checks).
class TypingConversation : public PasswordConversation
{
public:
    TypingConversation(const QString& password, PromptLog& log) : m_password(password), m_log(log)
    {}
    bool start(const QString& reason) override
    {
        m_log.reasons.append(reason);
        return true;
    }
    std::optional<QString> ask(const QString&, bool) override { return m_password; }
    void tell(const QString&, bool) override {}
    bool finish() override
    {
        ++m_log.finished;
        return true;
    }

private:
    const QString& m_password;
    PromptLog& m_log;
};
