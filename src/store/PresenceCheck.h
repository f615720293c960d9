#pragma once

#include "PresenceConversation.h"

#include <QString>

// Verifies that the user is present. Blocking; may run on any thread.
class PresenceCheck
{
public:
    virtual ~PresenceCheck() = default;

    // True only when the user was verified; false for a refusal, a cancel or any error.
    virtual bool confirm(const QString& reason, PresenceConversation& conversation) = 0;
};
