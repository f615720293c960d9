#include "AwaitedProfile.h"

#include "Store.h"

#include <QCryptographicHash>

namespace {

// Only a digest is kept: the text of a protected profile is not held before the user is verified.
std::optional<QByteArray> fingerprintOf(Store& store, const QUuid& projectId,
                                        const QString& profile)
{
    const ProfileRead read = store.readProfile(projectId, profile);
    if (read.keyring != KeyringState::open) {
        return std::nullopt;
    }
    const QByteArray marked = read.text ? QByteArray(1, '=') + read.text->toUtf8() : QByteArray();
    return QCryptographicHash::hash(marked, QCryptographicHash::Sha256);
}

} // namespace

AwaitedProfile::AwaitedProfile(const QUuid& projectId, const QString& name,
                               const QStringList& names, const QByteArray& fingerprint)
    : m_projectId(projectId), m_name(name), m_names(names), m_fingerprint(fingerprint)
{}

std::optional<AwaitedProfile> AwaitedProfile::take(Store& store, const QUuid& projectId,
                                                   const QString& profile)
{
    const std::optional<Project> project = store.project(projectId);
    if (!project || !project->profiles.contains(profile)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> fingerprint = fingerprintOf(store, projectId, profile);
    if (!fingerprint) {
        return std::nullopt;
    }
    return AwaitedProfile(projectId, profile, project->profiles, *fingerprint);
}

AwaitedProfile::Outcome AwaitedProfile::now(Store& store) const
{
    const std::optional<Project> project = store.project(m_projectId);
    if (!project) {
        return {Fate::deleted, {}, true};
    }
    const bool listed = project->profiles.contains(m_name);
    if (listed) {
        const std::optional<QByteArray> fingerprint = fingerprintOf(store, m_projectId, m_name);
        // Unreadable: nothing can be told, and what the answer leads to meets the same keyring.
        if (!fingerprint || *fingerprint == m_fingerprint) {
            return {};
        }
    }
    QStringList gone;
    for (const QString& name : m_names) {
        if (!project->profiles.contains(name)) {
            gone.append(name);
        }
    }
    QStringList added;
    for (const QString& name : project->profiles) {
        if (!m_names.contains(name)) {
            added.append(name);
        }
    }
    // A rename is told by its result: a name went, and exactly one new name holds the text.
    if (!gone.isEmpty()) {
        QStringList holders;
        for (const QString& name : std::as_const(added)) {
            if (fingerprintOf(store, m_projectId, name) == m_fingerprint) {
                holders.append(name);
            }
        }
        if (holders.size() == 1) {
            return {Fate::renamed, holders.first(), false};
        }
    }
    if (!listed) {
        return {Fate::deleted, {}, false};
    }
    // Edited elsewhere while nothing was renamed: the same profile with a newer text.
    if (gone.isEmpty() && added.isEmpty()) {
        return {};
    }
    return {Fate::replaced, {}, false};
}
