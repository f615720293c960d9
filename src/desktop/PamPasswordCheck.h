#pragma once

#include "PasswordCheck.h"

#include <QString>

// Proves presence by authenticating the current user through PAM, then checking that the
// account may be used. A new PAM transaction for every call; nothing is cached.
class PamPasswordCheck : public PasswordCheck
{
public:
    explicit PamPasswordCheck(QString service = QStringLiteral("quorvel"));

    PasswordCheckOutcome confirm(const QString& reason,
                                 PasswordConversation& conversation) override;

private:
    QString m_service;
};
