#pragma once

#include "KeyringState.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What a read found. A missing item and a store that cannot be read are different answers:
// only the first says anything about the item.
struct SecretRead
{
    KeyringState keyring = KeyringState::open;
    std::optional<QByteArray> secret; // none: no such item, or the store is not open
};

// The user's secret store: one secret per (service, account) pair, stored byte-exact. Nothing
// here asks the user to unlock anything except `unlock` itself, so no call made in the
// background ever brings up a prompt.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual KeyringState state() = 0;
    // Asks the user to unlock the store and waits for the answer, which may take as long as the
    // user likes: never call it on a thread that must stay responsive. True when it is open.
    virtual bool unlock() = 0;

    virtual SecretRead read(const QString& service, const QString& account) = 0;
    // Creates the item or replaces its secret; false when nothing was stored.
    virtual bool write(const QString& service, const QString& account,
                       const QByteArray& secret) = 0;
    // True when no such item is left: deleting a missing item is not an error, but a store that
    // is locked or cannot be reached deletes nothing and answers false.
    virtual bool remove(const QString& service, const QString& account) = 0;
    // The items of these accounts that can be read, by account, in one go rather than one
    // request per item; empty on every failure.
    virtual QHash<QString, QByteArray> readMany(const QString& service,
                                                const QSet<QString>& accounts) = 0;
    // The accounts of every item of the service, read without asking for anything to be
    // unlocked; none when the store is not open or could not be asked, since a locked store
    // may hide items.
    virtual std::optional<QStringList> accounts(const QString& service) = 0;
};
