#pragma once

#include "DesktopServices.h"

// The desktop services of this build: the Secret Service through libsecret, PAM, GIO's trash.
class LinkedDesktopServices : public DesktopServices
{
public:
    std::unique_ptr<SecretStore> secretStore() override;
    std::unique_ptr<PasswordCheck> passwordCheck() override;
    std::unique_ptr<Trash> trash() override;
    KeyringAbsence keyringAbsence() override;
};
