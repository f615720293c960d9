#pragma once

#include "PresenceCheck.h"

#include <QString>

// Proves presence by authenticating the current user through PAM, then checking that the
// account may be used. A new PAM transaction for every call; nothing is cached.
class PamPresenceCheck : public PresenceCheck
{
public:
    explicit PamPresenceCheck(QString service = QStringLiteral("quorvel"));

    PresenceOutcome confirm(const QString& reason, PresenceConversation& conversation) override;

private:
    QString m_service;
};
