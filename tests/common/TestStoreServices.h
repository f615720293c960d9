#pragma once

#include "GioTrash.h"
#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "SecretServiceWatcher.h"
#include "Store.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

// The real services of the store, with the project list and the login item kept in the test's
// own config folder. No presence prompt: protected operations are declined unless a test
// gives one.
inline StoreServices testStoreServices(const QString& configFolder)
{
    StoreServices services;
    services.preferences = std::make_unique<XdgPreferenceStore>(configFolder);
    services.secrets = std::make_unique<LibsecretSecretStore>();
    services.watcher = std::make_unique<InotifyFileWatcher>();
    services.loginItem = std::make_unique<XdgAutostartLoginItem>(
        QStringLiteral("/opt/quorvel/quorvel"), configFolder);
    services.keyringWatcher = std::make_unique<SecretServiceWatcher>();
    services.trash = std::make_unique<GioTrash>();
    return services;
}
