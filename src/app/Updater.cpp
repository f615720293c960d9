/*
 * Checks only the form of the update settings; nothing is fetched.
 */
#include "Updater.h"

#include <QUrl>

namespace Updater {

bool isConfigured(const QString& feedAddress, const QString& publicKey)
{
    // StrictMode makes an address with invalid characters invalid instead of correcting it.
    const QUrl feed(feedAddress.trimmed(), QUrl::StrictMode);
    return feed.isValid() && feed.scheme() == u"https" && !publicKey.trimmed().isEmpty();
}

bool isConfigured()
{
    return isConfigured(QStringLiteral(QUORVEL_UPDATE_FEED),
                        QStringLiteral(QUORVEL_UPDATE_PUBLIC_KEY));
}

} // namespace Updater
