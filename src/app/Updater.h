#pragma once

#include <QString>

// Application updates. The feed address and its public signing key are build-time settings
// (QUORVEL_UPDATE_FEED, QUORVEL_UPDATE_PUBLIC_KEY); a build without both has no updates and
// the panel shows no update item.
namespace Updater {

// Configured when the trimmed feed address is a URL with the scheme "https" and the trimmed key
// is not empty.
bool isConfigured(const QString& feedAddress, const QString& publicKey);
// The same for the settings this program was built with.
bool isConfigured();

} // namespace Updater
