#pragma once

#include "SecretStore.h"

using SecretService = struct _SecretService;

// The Secret Service (the desktop keyring) through libsecret's synchronous API. Items carry the
// attributes "service" and "account" and nothing else, so items made with secret-tool match.
// They go to the default collection only: never to the in-memory session collection, which is
// lost at logout.
class LibsecretSecretStore : public SecretStore
{
public:
    LibsecretSecretStore();
    ~LibsecretSecretStore() override;
    LibsecretSecretStore(const LibsecretSecretStore&) = delete;
    LibsecretSecretStore& operator=(const LibsecretSecretStore&) = delete;

    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QByteArray& secret) override;
    void remove(const QString& service, const QString& account) override;
    QHash<QString, QByteArray> readMany(const QString& service,
                                        const QSet<QString>& accounts) override;

private:
    SecretService* service();

    SecretService* m_service = nullptr;
};
