#include "LibsecretSecretStore.h"

#include "ControlEscapes.h"
#include "PlatformLog.h"

// The search and batch-read calls are declared only with this.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#include <mutex>
#include <vector>

namespace {

struct ErrorHolder
{
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error) {
            g_error_free(error);
        }
    }
};

// Exactly the two attributes, and no schema: libsecret would add an "xdg:schema" attribute,
// and then an item stored by another tool with the same two attributes would not be replaced
// but duplicated.
class Attributes
{
public:
    explicit Attributes(const QString& service, const std::optional<QString>& account = {})
        : m_service(service.toUtf8()), m_account(account.value_or(QString()).toUtf8()),
          m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char*>("service"), m_service.data());
        if (account) {
            g_hash_table_insert(m_table, const_cast<char*>("account"), m_account.data());
        }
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

constexpr const char* secretsName = "org.freedesktop.secrets";

const char* stateName(KeyringState state)
{
    switch (state) {
    case KeyringState::open:
        return "open";
    case KeyringState::locked:
        return "locked";
    case KeyringState::unreachable:
        return "unreachable";
    }
    return "unknown";
}

const char* errorText(const GError* error)
{
    return error ? error->message : "no error given";
}

// The unique name of the daemon that owns the service's name now, empty when none does; none
// without a session bus. Asking the bus itself never starts a daemon.
std::optional<QByteArray> currentOwner()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        return std::nullopt;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", secretsName), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) {
        return QByteArray();
    }
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    const QByteArray result(owner);
    g_variant_unref(reply);
    return result;
}

// The "account" attribute of each item. The property reads are sent all at once and answered
// together, instead of one round trip per item.
QHash<QByteArray, QString> accountsOfItems(SecretService* connection, gchar** paths)
{
    struct Reads
    {
        int pending = 0;
        QHash<QByteArray, QString> accounts;
    };
    struct Read
    {
        Reads* reads;
        QByteArray path;
    };
    Reads reads;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(connection));
    for (gchar** path = paths; path && *path; ++path) {
        ++reads.pending;
        g_dbus_connection_call(
            bus, g_dbus_proxy_get_name(G_DBUS_PROXY(connection)), *path,
            "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.freedesktop.Secret.Item", "Attributes"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* read = static_cast<Read*>(data);
                GVariant* reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                if (reply) {
                    GVariant* boxed = nullptr;
                    g_variant_get(reply, "(v)", &boxed);
                    const gchar* account = nullptr;
                    if (g_variant_is_of_type(boxed, G_VARIANT_TYPE("a{ss}")) &&
                        g_variant_lookup(boxed, "account", "&s", &account)) {
                        read->reads->accounts.insert(read->path, QString::fromUtf8(account));
                    }
                    g_variant_unref(boxed);
                    g_variant_unref(reply);
                }
                --read->reads->pending;
                delete read;
            },
            new Read{&reads, QByteArray(*path)});
    }
    while (reads.pending > 0) {
        g_main_context_iteration(context, TRUE);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return reads.accounts;
}

// The object path of the default collection (the one items are stored into), or empty.
QByteArray defaultCollection(SecretService* connection)
{
    ErrorHolder holder;
    gchar* path =
        secret_service_read_alias_dbus_path_sync(connection, "default", nullptr, &holder.error);
    QByteArray result(path);
    g_free(path);
    return result;
}

// The collection's Locked property, read without asking for anything to be unlocked.
std::optional<bool> isLocked(SecretService* connection, const QByteArray& collection)
{
    GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(connection));
    ErrorHolder holder;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, g_dbus_proxy_get_name(G_DBUS_PROXY(connection)), collection.constData(),
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &holder.error);
    if (!reply) {
        return std::nullopt;
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    std::optional<bool> locked;
    if (g_variant_is_of_type(boxed, G_VARIANT_TYPE_BOOLEAN)) {
        locked = g_variant_get_boolean(boxed);
    }
    g_variant_unref(boxed);
    g_variant_unref(reply);
    return locked;
}

// The paths of the items that match, split by whether their collection is locked. A search
// never unlocks anything, and locked items show in it: that is how "locked" and "missing" are
// told apart.
class ItemSearch
{
public:
    ItemSearch(SecretService* connection, const Attributes& attributes)
    {
        ErrorHolder holder;
        m_done = secret_service_search_for_dbus_paths_sync(connection, nullptr, attributes.table(),
                                                           nullptr, &m_unlocked, &m_locked,
                                                           &holder.error);
    }
    ~ItemSearch()
    {
        g_strfreev(m_unlocked);
        g_strfreev(m_locked);
    }
    ItemSearch(const ItemSearch&) = delete;
    ItemSearch& operator=(const ItemSearch&) = delete;

    bool done() const { return m_done; }
    gchar** unlocked() const { return m_unlocked; }
    bool hasUnlocked() const { return m_unlocked && *m_unlocked; }
    bool hasLocked() const { return m_locked && *m_locked; }

private:
    bool m_done = false;
    gchar** m_unlocked = nullptr;
    gchar** m_locked = nullptr;
};

QByteArray secretBytes(SecretValue* value)
{
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

// The secrets of the items at `paths`, by path, asked for in one call and decoded here. The
// libsecret calls that do the same (secret_service_get_secret(s)_for_dbus_path(s)_sync) never
// free the replies they receive: every read would keep its secret in memory for good.
QHash<QByteArray, QByteArray> secretsOfItems(SecretService* connection, const gchar* const* paths)
{
    QHash<QByteArray, QByteArray> secrets;
    ErrorHolder holder;
    if (!secret_service_ensure_session_sync(connection, nullptr, &holder.error)) {
        return secrets;
    }
    const gchar* session = secret_service_get_session_dbus_path(connection);
    if (!session) {
        return secrets;
    }
    GDBusProxy* proxy = G_DBUS_PROXY(connection);
    GVariant* reply = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy),
        g_dbus_proxy_get_object_path(proxy), "org.freedesktop.Secret.Service", "GetSecrets",
        g_variant_new("(^aoo)", paths, session), G_VARIANT_TYPE("(a{o(oayays)})"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &holder.error);
    if (!reply) {
        return secrets;
    }
    GVariant* items = g_variant_get_child_value(reply, 0);
    GVariantIter iterator;
    g_variant_iter_init(&iterator, items);
    const gchar* path = nullptr;
    GVariant* encoded = nullptr;
    while (g_variant_iter_loop(&iterator, "{&o@(oayays)}", &path, &encoded)) {
        if (SecretValue* value = secret_service_decode_dbus_secret(connection, encoded)) {
            secrets.insert(QByteArray(path), secretBytes(value));
            secret_value_unref(value);
        }
    }
    g_variant_unref(items);
    g_variant_unref(reply);
    return secrets;
}

} // namespace

LibsecretSecretStore::LibsecretSecretStore() = default;

LibsecretSecretStore::~LibsecretSecretStore()
{
    if (m_service) {
        g_object_unref(m_service);
    }
}

void LibsecretSecretStore::Release::operator()(SecretService* connection) const
{
    g_object_unref(connection);
}

LibsecretSecretStore::Connection LibsecretSecretStore::service()
{
    const std::lock_guard lock(m_connecting);
    const std::optional<QByteArray> owner = currentOwner();
    if (!owner) {
        disconnect();
        return {};
    }
    if (m_service && *owner != m_owner) {
        disconnect();
    }
    // Tried again while it fails: the keyring daemon may start after the program, and the bus
    // starts it for the first connection. A daemon that went away is waited for instead:
    // otherwise every refresh in the background would start one, while the session may be
    // starting its own.
    if (!m_service && (!m_lostDaemon || !owner->isEmpty())) {
        connect();
    }
    return Connection(m_service ? static_cast<SecretService*>(g_object_ref(m_service)) : nullptr);
}

// A connection of this store's own, not libsecret's shared one: another user of that one may
// have made it to a daemon that is gone.
void LibsecretSecretStore::connect()
{
    ErrorHolder holder;
    m_service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr,
                                         &holder.error);
    if (!m_service) {
        qCDebug(platformLog, "keyring: no connection to the Secret Service: %s",
                errorText(holder.error));
        return;
    }
    gchar* owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(m_service));
    m_owner = QByteArray(owner);
    g_free(owner);
    m_lostDaemon = false;
    qCDebug(platformLog, "keyring: connected to the Secret Service at %s", m_owner.constData());
}

void LibsecretSecretStore::disconnect()
{
    if (!m_service) {
        return;
    }
    qCDebug(platformLog, "keyring: the Secret Service at %s went away", m_owner.constData());
    g_object_unref(m_service);
    m_service = nullptr;
    m_owner.clear();
    m_lostDaemon = true;
}

KeyringState LibsecretSecretStore::state()
{
    const KeyringState found = currentState();
    qCDebug(platformLog, "keyring: state %s", stateName(found));
    return found;
}

KeyringState LibsecretSecretStore::currentState()
{
    const Connection connection = service();
    if (!connection) {
        return KeyringState::unreachable;
    }
    const QByteArray collection = defaultCollection(connection.get());
    if (collection.isEmpty() || collection == "/") {
        return KeyringState::unreachable;
    }
    const std::optional<bool> locked = isLocked(connection.get(), collection);
    if (!locked) {
        return KeyringState::unreachable;
    }
    return *locked ? KeyringState::locked : KeyringState::open;
}

bool LibsecretSecretStore::unlock()
{
    const Connection connection = service();
    if (!connection) {
        return false;
    }
    const QByteArray collection = defaultCollection(connection.get());
    if (collection.isEmpty() || collection == "/") {
        return false;
    }
    const gchar* paths[] = {collection.constData(), nullptr};
    ErrorHolder holder;
    gchar** unlocked = nullptr;
    // Brings up the desktop's unlock prompt and waits for the user's answer.
    secret_service_unlock_dbus_paths_sync(connection.get(), paths, nullptr, &unlocked,
                                          &holder.error);
    g_strfreev(unlocked);
    const bool opened = state() == KeyringState::open;
    qCDebug(platformLog, "keyring: unlock %s", opened ? "succeeded" : "failed");
    return opened;
}

SecretRead LibsecretSecretStore::read(const QString& service, const QString& account)
{
    const SecretRead found = findSecret(service, account);
    qCDebug(platformLog, "keyring: read of %s: %s, keyring %s", qPrintable(escapeControls(account)),
            found.secret ? "found" : "nothing found", stateName(found.keyring));
    return found;
}

SecretRead LibsecretSecretStore::findSecret(const QString& service, const QString& account)
{
    const Connection connection = this->service();
    if (!connection) {
        return {KeyringState::unreachable, std::nullopt};
    }
    const ItemSearch search(connection.get(), Attributes(service, account));
    if (!search.done()) {
        return {KeyringState::unreachable, std::nullopt};
    }
    if (search.hasUnlocked()) {
        const gchar* const first[] = {search.unlocked()[0], nullptr};
        const QHash<QByteArray, QByteArray> secrets = secretsOfItems(connection.get(), first);
        if (const auto found = secrets.constFind(first[0]); found != secrets.cend()) {
            return {KeyringState::open, *found};
        }
    }
    if (search.hasLocked()) {
        return {KeyringState::locked, std::nullopt};
    }
    // Nothing found: that means missing only where the keyring could have shown it.
    return {state(), std::nullopt};
}

bool LibsecretSecretStore::write(const QString& service, const QString& account,
                                 const QByteArray& secret)
{
    const Connection connection = this->service();
    // Storing into a locked keyring would bring up the unlock prompt and wait for it.
    if (!connection || state() != KeyringState::open) {
        qCDebug(platformLog, "keyring: write of %s refused: the keyring is not open",
                qPrintable(escapeControls(account)));
        return false;
    }
    const Attributes attributes(service, account);
    // The label names the item for keyring managers; it holds no secret.
    const QByteArray label = QStringLiteral("Quorvel profile %1").arg(account).toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    ErrorHolder holder;
    const gboolean stored = secret_service_store_sync(connection.get(), nullptr, attributes.table(),
                                                      SECRET_COLLECTION_DEFAULT, label.constData(),
                                                      value, nullptr, &holder.error);
    secret_value_unref(value);
    const bool written = stored && !holder.error;
    if (written) {
        qCDebug(platformLog, "keyring: write of %s succeeded", qPrintable(escapeControls(account)));
    } else {
        qCDebug(platformLog, "keyring: write of %s failed: %s", qPrintable(escapeControls(account)),
                errorText(holder.error));
    }
    return written;
}

bool LibsecretSecretStore::remove(const QString& service, const QString& account)
{
    const bool removed = removeItems(service, account);
    qCDebug(platformLog, "keyring: removal of %s %s", qPrintable(escapeControls(account)),
            removed ? "left no item" : "failed");
    return removed;
}

bool LibsecretSecretStore::removeItems(const QString& service, const QString& account)
{
    const Connection connection = this->service();
    if (!connection) {
        return false;
    }
    const ItemSearch search(connection.get(), Attributes(service, account));
    if (!search.done() || search.hasLocked()) {
        return false;
    }
    // Nothing found: nothing is left only where the keyring could have shown it.
    if (!search.hasUnlocked()) {
        return state() == KeyringState::open;
    }
    // Every matching item goes, also duplicates that other tools may have stored.
    for (gchar** path = search.unlocked(); path && *path; ++path) {
        ErrorHolder holder;
        if (!secret_service_delete_item_dbus_path_sync(connection.get(), *path, nullptr,
                                                       &holder.error)) {
            return false;
        }
    }
    return true;
}

QHash<QString, QByteArray> LibsecretSecretStore::readMany(const QString& service,
                                                          const QSet<QString>& accounts)
{
    const QHash<QString, QByteArray> secrets = findMany(service, accounts);
    qCDebug(platformLog, "keyring: read %lld of %lld items in one go", qlonglong(secrets.size()),
            qlonglong(accounts.size()));
    return secrets;
}

QHash<QString, QByteArray> LibsecretSecretStore::findMany(const QString& service,
                                                          const QSet<QString>& accounts)
{
    QHash<QString, QByteArray> secrets;
    const Connection connection = this->service();
    if (!connection) {
        return secrets;
    }
    // Locked items are left out: reading one would ask to unlock it.
    const ItemSearch search(connection.get(), Attributes(service));
    if (!search.done()) {
        return secrets;
    }
    const QHash<QByteArray, QString> accountOfPath =
        accountsOfItems(connection.get(), search.unlocked());
    // Only the secrets asked for are fetched.
    std::vector<const gchar*> wanted;
    for (auto it = accountOfPath.cbegin(); it != accountOfPath.cend(); ++it) {
        if (accounts.contains(it.value())) {
            wanted.push_back(it.key().constData());
        }
    }
    if (wanted.empty()) {
        return secrets;
    }
    wanted.push_back(nullptr);
    const QHash<QByteArray, QByteArray> values = secretsOfItems(connection.get(), wanted.data());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString account = accountOfPath.value(it.key());
        if (account.isNull() || secrets.contains(account)) {
            continue;
        }
        secrets.insert(account, it.value());
    }
    return secrets;
}

std::optional<QStringList> LibsecretSecretStore::accounts(const QString& service)
{
    const std::optional<QStringList> found = listAccounts(service);
    if (found) {
        qCDebug(platformLog, "keyring: %lld accounts listed", qlonglong(found->size()));
    } else {
        qCDebug(platformLog, "keyring: the accounts could not be listed");
    }
    return found;
}

std::optional<QStringList> LibsecretSecretStore::listAccounts(const QString& service)
{
    const Connection connection = this->service();
    if (!connection) {
        return std::nullopt;
    }
    const ItemSearch search(connection.get(), Attributes(service));
    if (!search.done() || search.hasLocked() || state() != KeyringState::open) {
        return std::nullopt;
    }
    const QHash<QByteArray, QString> accountOfPath =
        accountsOfItems(connection.get(), search.unlocked());
    // Duplicates that other tools stored under one account are one account here.
    QStringList accounts = accountOfPath.values();
    accounts.removeDuplicates();
    return accounts;
}
