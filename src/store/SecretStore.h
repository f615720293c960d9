#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// The user's secret store: one secret per (service, account) pair, stored byte-exact.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // None for every failure: no such item, a locked or unreachable store.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    // Creates the item or replaces its secret; false when nothing was stored.
    virtual bool write(const QString& service, const QString& account,
                       const QByteArray& secret) = 0;
    // Deleting a missing item is not an error.
    virtual void remove(const QString& service, const QString& account) = 0;
    // The items of these accounts that can be read, by account, in one go rather than one
    // request per item; empty on every failure.
    virtual QHash<QString, QByteArray> readMany(const QString& service,
                                                const QSet<QString>& accounts) = 0;
};
