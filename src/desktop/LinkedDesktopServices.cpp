#include "LinkedDesktopServices.h"

#include "DesktopModule.h"
#include "GioTrash.h"
#include "LibsecretSecretStore.h"
#include "PamPresenceCheck.h"
#include "SessionBusProbe.h"

std::unique_ptr<SecretStore> LinkedDesktopServices::secretStore()
{
    return std::make_unique<LibsecretSecretStore>();
}

std::unique_ptr<PresenceCheck> LinkedDesktopServices::presenceCheck()
{
    return std::make_unique<PamPresenceCheck>();
}

std::unique_ptr<Trash> LinkedDesktopServices::trash()
{
    return std::make_unique<GioTrash>();
}

KeyringAbsence LinkedDesktopServices::keyringAbsence()
{
    return findKeyringAbsence();
}
