#include "CommandEnvironment.h"

#include <QSet>
#include <cstring>

namespace {

// The name of a NAME=VALUE entry, without a copy; the whole entry when it has no "=".
QByteArray nameOf(const char* entry)
{
    return QByteArray::fromRawData(entry, ::strchrnul(entry, '=') - entry);
}

} // namespace

CommandEnvironment::CommandEnvironment(char** callerEntries,
                                       const QHash<QString, QString>& variables)
{
    QSet<QByteArray> replaced;
    m_added.reserve(static_cast<std::size_t>(variables.size()));
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        // A NUL would silently shorten the name or value; such a variable cannot be set.
        if (name.contains('\0') || value.contains('\0')) {
            continue;
        }
        replaced.insert(name);
        m_added.push_back(name + '=' + value);
    }
    for (char** entry = callerEntries; entry && *entry; ++entry) {
        if (!replaced.contains(nameOf(*entry))) {
            m_entries.push_back(*entry);
        }
    }
    for (QByteArray& added : m_added) {
        m_entries.push_back(added.data());
    }
    m_entries.push_back(nullptr);
}

const char* CommandEnvironment::value(const char* name) const
{
    const std::size_t length = std::strlen(name);
    for (const char* entry : m_entries) {
        if (entry && std::strncmp(entry, name, length) == 0 && entry[length] == '=') {
            return entry + length + 1;
        }
    }
    return nullptr;
}
