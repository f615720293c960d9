/*
 * Binds the abstract desktop services to their concrete backends: each of the three factories
 * builds a new object that the caller owns, while the keyring question goes to the session bus
 * probe.
 */
#include "LinkedDesktopServices.h"

#include "GioTrash.h"
#include "LibsecretSecretStore.h"
#include "PamPasswordCheck.h"
#include "SessionBusProbe.h"

std::unique_ptr<SecretStore> LinkedDesktopServices::secretStore()
{
    return std::make_unique<LibsecretSecretStore>();
}

std::unique_ptr<PasswordCheck> LinkedDesktopServices::passwordCheck()
{
    return std::make_unique<PamPasswordCheck>();
}

std::unique_ptr<Trash> LinkedDesktopServices::trash()
{
    return std::make_unique<GioTrash>();
}

KeyringAbsence LinkedDesktopServices::keyringAbsence()
{
    return findKeyringAbsence();
}
