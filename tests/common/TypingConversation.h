#pragma once

#include "PresenceConversation.h"

#include <QString>
#include <QStringList>

// A person at the presence prompt who types the password at every question (as it is at that
// moment: the test may change it between checks), and notes each reason put to them.
class TypingConversation : public PresenceConversation
{
public:
    TypingConversation(const QString& password, QStringList& reasons)
        : m_password(password), m_reasons(reasons)
    {}
    bool start(const QString& reason) override
    {
        m_reasons.append(reason);
        return true;
    }
    std::optional<QString> ask(const QString&, bool) override { return m_password; }
    void tell(const QString&, bool) override {}

private:
    const QString& m_password;
    QStringList& m_reasons;
};
