#pragma once

#include "PasswordCheckOutcome.h"
#include "PasswordConversation.h"

#include <QString>

// Verifies that the user is present. Blocking; may run on any thread.
class PasswordCheck
{
public:
    virtual ~PasswordCheck() = default;

    // Verified only when the user proved presence; a conversation that cannot reach the user,
    // or an answer the user withheld, is a cancel; a refusal or any other error a failure.
    virtual PasswordCheckOutcome confirm(const QString& reason,
                                         PasswordConversation& conversation) = 0;
};
