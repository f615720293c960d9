/*
 * Keeps secrets in a nested hash, by service and then by account, behind a keyring state that the
 * test sets. Each method holds the one mutex for its whole run, so the state it checks cannot
 * change before it touches the items. Unless the state is open, reads yield no secrets and changes
 * are refused, but the items remain for when it opens again.
 */
#include "MemorySecretStore.h"

KeyringState MemorySecretStore::state()
{
    const std::lock_guard lock(m_mutex);
    return m_state;
}

bool MemorySecretStore::unlock()
{
    const std::lock_guard lock(m_mutex);
    return m_state == KeyringState::open;
}

// A missing item comes back as open without a value, so a caller can tell it from a keyring that
// is not open.
SecretRead MemorySecretStore::read(const QString& service, const QString& account)
{
    const std::lock_guard lock(m_mutex);
    if (m_state != KeyringState::open) {
        return {m_state, std::nullopt};
    }
    const auto items = m_items.constFind(service);
    if (items == m_items.cend()) {
        return {KeyringState::open, std::nullopt};
    }
    const auto item = items->constFind(account);
    if (item == items->cend()) {
        return {KeyringState::open, std::nullopt};
    }
    return {KeyringState::open, *item};
}

bool MemorySecretStore::write(const QString& service, const QString& account,
                              const QByteArray& secret)
{
    const std::lock_guard lock(m_mutex);
    if (m_state != KeyringState::open) {
        return false;
    }
    // Creates the service's table on first use and replaces an account's earlier secret.
    m_items[service].insert(account, secret);
    return true;
}

bool MemorySecretStore::remove(const QString& service, const QString& account)
{
    const std::lock_guard lock(m_mutex);
    if (m_state != KeyringState::open) {
        return false;
    }
    const auto items = m_items.find(service);
    if (items != m_items.end()) {
        items->remove(account);
        // Dropping an emptied table keeps only services with accounts in m_items. Removing
        // something absent still returns true.
        if (items->isEmpty()) {
            m_items.erase(items);
        }
    }
    return true;
}

QHash<QString, QByteArray> MemorySecretStore::readMany(const QString& service,
                                                       const QSet<QString>& accounts)
{
    const std::lock_guard lock(m_mutex);
    QHash<QString, QByteArray> secrets;
    if (m_state != KeyringState::open) {
        return secrets;
    }
    const QHash<QString, QByteArray> items = m_items.value(service);
    for (const QString& account : accounts) {
        const auto item = items.constFind(account);
        if (item != items.cend()) {
            secrets.insert(account, *item);
        }
    }
    return secrets;
}

// No value means the keyring is not open; an unknown service gives an empty list. The order of the
// accounts is unspecified.
std::optional<QStringList> MemorySecretStore::accounts(const QString& service)
{
    const std::lock_guard lock(m_mutex);
    if (m_state != KeyringState::open) {
        return std::nullopt;
    }
    return m_items.value(service).keys();
}

void MemorySecretStore::setState(KeyringState state)
{
    const std::lock_guard lock(m_mutex);
    m_state = state;
}
