#pragma once

#include "PresenceConversation.h"
#include "PresenceOutcome.h"

#include <QString>

// Verifies that the user is present. Blocking; may run on any thread.
class PresenceCheck
{
public:
    virtual ~PresenceCheck() = default;

    // Verified only when the user proved presence; a conversation that cannot reach the user,
    // or an answer the user withheld, is a cancel; a refusal or any other error a failure.
    virtual PresenceOutcome confirm(const QString& reason, PresenceConversation& conversation) = 0;
};
