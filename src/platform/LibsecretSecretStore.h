#pragma once

#include "SecretStore.h"

#include <mutex>

using SecretService = struct _SecretService;

// The Secret Service (the desktop keyring) through libsecret's synchronous API. Items carry the
// attributes "service" and "account" and nothing else, so items made with secret-tool match.
// They go to the default collection only: never to the in-memory session collection, which is
// lost at logout. Only `unlock` ever asks the user for anything; it may run on a worker thread
// while the other calls go on on the main thread.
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

private:
    SecretService* service();

    // `unlock` may run on a worker thread while the main thread connects.
    std::mutex m_connecting;
    SecretService* m_service = nullptr;
};
