#pragma once

#include "KeyringAbsence.h"
#include "PasswordCheck.h"
#include "SecretStore.h"
#include "Trash.h"

#include <memory>

// The services of the desktop session that a terminal command may need: the keyring, the
// password check and the trash, and whether the session has a keyring at all. They bring
// libsecret, GIO and PAM with them, so the executable loads them only for the commands that use
// them.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    virtual std::unique_ptr<SecretStore> secretStore() = 0;
    virtual std::unique_ptr<PasswordCheck> passwordCheck() = 0;
    virtual std::unique_ptr<Trash> trash() = 0;
    // Asked before the keyring library is used, so that it never prints its own complaint.
    virtual KeyringAbsence keyringAbsence() = 0;
};
