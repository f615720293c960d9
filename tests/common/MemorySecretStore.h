#pragma once

#include "SecretStore.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <mutex>

// A secret store held in this process, for tests whose subject is not the keyring (a layout,
// a widget's state): gnome-keyring rewrites and re-encrypts its whole file on every change,
// which makes a test that stores hundreds of texts spend most of its time there.
// tests/store/tst_secretstorecontract.cpp runs the same table against this store and against
// LibsecretSecretStore, so that the two answer alike.
//
// The keyring's state is whatever the test sets. Nobody is at the desktop to type the password,
// as in the private test sessions: `unlock` opens nothing. Safe to call from several threads,
// as the store's refresh worker does.
class MemorySecretStore : public SecretStore
{
public:
    KeyringState state() override;
    bool unlock() override;
    SecretRead read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QByteArray& secret) override;
    bool remove(const QString& service, const QString& account) override;
    QHash<QString, QByteArray> readMany(const QString& service,
                                        const QSet<QString>& accounts) override;
    std::optional<QStringList> accounts(const QString& service) override;

    // What the person at the desktop or the session did to the keyring: lock it, unlock it
    // with the password, or stop its daemon. The items stay, as they stay in the keyring's file.
    void setState(KeyringState state);

private:
    std::mutex m_mutex;
    KeyringState m_state = KeyringState::open;
    QHash<QString, QHash<QString, QByteArray>> m_items; // by service, then by account
};
