#include "LibsecretSecretStore.h"

#include <libsecret/secret.h>

namespace {

struct ErrorHolder
{
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
};

// Exactly the two attributes, and no schema: libsecret would add an "xdg:schema" attribute,
// and then an item stored by another tool with the same two attributes would not be replaced
// but duplicated.
class Attributes
{
public:
    Attributes(const QString& service, const QString& account)
        : m_service(service.toUtf8()), m_account(account.toUtf8()),
          m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char*>("service"), m_service.data());
        g_hash_table_insert(m_table, const_cast<char*>("account"), m_account.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table() const { return m_table; }

private:
    QByteArray m_service;
    QByteArray m_account;
    GHashTable* m_table;
};

// The shared connection to the Secret Service, or null when there is none.
SecretService* connectService()
{
    ErrorHolder holder;
    return secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &holder.error);
}

} // namespace

LibsecretSecretStore::LibsecretSecretStore() = default;

LibsecretSecretStore::~LibsecretSecretStore()
{
    if (m_service)
        g_object_unref(m_service);
}

SecretService* LibsecretSecretStore::service()
{
    if (!m_service)
        m_service = connectService();
    return m_service;
}

std::optional<QByteArray> LibsecretSecretStore::read(const QString& service,
                                                     const QString& account)
{
    SecretService* connection = this->service();
    if (!connection)
        return std::nullopt;
    const Attributes attributes(service, account);
    ErrorHolder holder;
    SecretValue* value = secret_service_lookup_sync(connection, nullptr, attributes.table(),
                                                    nullptr, &holder.error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return result;
}

bool LibsecretSecretStore::write(const QString& service, const QString& account,
                                 const QByteArray& secret)
{
    SecretService* connection = this->service();
    if (!connection)
        return false;
    const Attributes attributes(service, account);
    // The label names the item for keyring managers; it holds no secret.
    const QByteArray label = QStringLiteral("Quorvel profile %1").arg(account).toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    ErrorHolder holder;
    const gboolean stored =
        secret_service_store_sync(connection, nullptr, attributes.table(),
                                  SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr,
                                  &holder.error);
    secret_value_unref(value);
    return stored && !holder.error;
}

void LibsecretSecretStore::remove(const QString& service, const QString& account)
{
    SecretService* connection = this->service();
    if (!connection)
        return;
    const Attributes attributes(service, account);
    ErrorHolder holder;
    // Removes every matching item, also duplicates that other tools may have stored.
    secret_service_clear_sync(connection, nullptr, attributes.table(), nullptr, &holder.error);
}
