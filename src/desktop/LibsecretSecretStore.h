#pragma once

#include "SecretStore.h"

#include <QByteArray>
#include <memory>
#include <mutex>

using SecretService = struct _SecretService;

// The Secret Service (the desktop keyring) through libsecret's synchronous API. Items carry the
// attributes "service" and "account" and nothing else, so items made with secret-tool match.
// They go to the default collection only: never to the in-memory session collection, which is
// lost at logout. Only `unlock` ever asks the user for anything; it may run on a worker thread
// while the other calls go on on the main thread.
//
// A connection belongs to the daemon it was made to: its transfer session and item paths mean
// nothing to another. Every call first asks the bus who owns the service's name, and a daemon
// that was restarted gets a new connection, so a stale one never makes an item look missing.
class LibsecretSecretStore : public SecretStore
{
public:
    LibsecretSecretStore();
    ~LibsecretSecretStore() override;
    LibsecretSecretStore(const LibsecretSecretStore&) = delete;
    LibsecretSecretStore& operator=(const LibsecretSecretStore&) = delete;

    KeyringState state() override;
    bool unlock() override;
    SecretRead read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QByteArray& secret) override;
    bool remove(const QString& service, const QString& account) override;
    QHash<QString, QByteArray> readMany(const QString& service,
                                        const QSet<QString>& accounts) override;
    std::optional<QStringList> accounts(const QString& service) override;

private:
    struct Release
    {
        void operator()(SecretService* connection) const;
    };
    // A reference of the caller's own: the connection stays usable while another thread drops
    // it from this store.
    using Connection = std::unique_ptr<SecretService, Release>;

    // The work of the public calls, which add only the line a person debugging reads.
    KeyringState currentState();
    SecretRead findSecret(const QString& service, const QString& account);
    bool removeItems(const QString& service, const QString& account);
    QHash<QString, QByteArray> findMany(const QString& service, const QSet<QString>& accounts);
    std::optional<QStringList> listAccounts(const QString& service);

    // The connection to the service's current owner; null when there is none.
    Connection service();
    void connect();
    void disconnect();

    // `unlock` may run on a worker thread while the main thread connects.
    std::mutex m_connecting;
    SecretService* m_service = nullptr;
    QByteArray m_owner; // the unique bus name of the daemon m_service talks to
    bool m_lostDaemon = false;
};
