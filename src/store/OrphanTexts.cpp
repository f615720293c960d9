/*
 * Finds keyring items stored as profile texts that no listed project names, and deletes the ones a
 * user picks. find() subtracts the accounts the project list accounts for from those in the
 * keyring and parses what remains into an id and a name. removeStillOrphaned() trusts no earlier
 * result: it takes the list's lock, loads the list anew and runs find() again before it deletes
 * anything.
 */
#include "OrphanTexts.h"

#include "PreferenceStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "SecretStore.h"
#include "UuidText.h"

#include <QSet>
#include <algorithm>

namespace OrphanTexts {

namespace {

QString service()
{
    return QString::fromUtf16(ProfileStorage::profileService);
}

// "<UPPER-CASE UUID>/<name>" with a name, as profileAccount writes it; none for anything else.
std::optional<OrphanText> profileOfAccount(const QString& account)
{
    constexpr qsizetype idLength = 36;
    // 36 is the length of a UUID without braces, so a 37-character account has an empty name and
    // is refused. A "draft/<UUID>/<name>" account, kept under the same service, fails too: its
    // character at 36 is a hex digit.
    if (account.size() <= idLength + 1 || account.at(idLength) != u'/') {
        return std::nullopt;
    }
    const QString idPart = account.left(idLength);
    const QUuid id = QUuid::fromString(idPart);
    // Deletion rebuilds the account from the id, so a spelling that parses but that uuidText would
    // not write must not pass.
    if (id.isNull() || uuidText(id) != idPart) {
        return std::nullopt;
    }
    return OrphanText{id, account.mid(idLength + 1)};
}

QSet<QString> listedAccounts(const QList<Project>& projects)
{
    QSet<QString> accounts;
    for (const Project& project : projects) {
        for (const QString& profile : project.profiles) {
            accounts.insert(ProfileStorage::profileAccount(project.id, profile));
        }
    }
    return accounts;
}

bool precedes(const OrphanText& left, const OrphanText& right)
{
    const QString leftId = uuidText(left.projectId);
    const QString rightId = uuidText(right.projectId);
    return leftId != rightId ? leftId < rightId : left.profile < right.profile;
}

} // namespace

std::optional<QList<Project>> listedProjects(const PreferenceStore& preferences)
{
    PersistedProjects persisted = loadPersistedProjects(preferences);
    if (persisted.damage) {
        return std::nullopt;
    }
    return std::move(persisted.projects);
}

std::optional<QList<OrphanText>> find(SecretStore& secrets, const QList<Project>& projects)
{
    const std::optional<QStringList> accounts = secrets.accounts(service());
    if (!accounts) {
        return std::nullopt;
    }
    const QSet<QString> listed = listedAccounts(projects);
    QList<OrphanText> orphans;
    for (const QString& account : *accounts) {
        if (listed.contains(account)) {
            continue;
        }
        if (std::optional<OrphanText> orphan = profileOfAccount(account)) {
            orphans.append(std::move(*orphan));
        }
    }
    std::sort(orphans.begin(), orphans.end(), precedes);
    return orphans;
}

Removal removeStillOrphaned(SecretStore& secrets, PreferenceStore& preferences,
                            const QList<OrphanText>& chosen)
{
    Removal removal;
    // Held until return, and taken before the list is read, so the list judged here stays current
    // during the deletions.
    const std::unique_ptr<PreferenceLock> turn = ProjectList::lock(preferences);
    if (!turn) {
        removal.result = Removal::Result::listBusy;
        return removal;
    }
    const std::optional<QList<Project>> projects = listedProjects(preferences);
    if (!projects) {
        removal.result = Removal::Result::listUnreadable;
        return removal;
    }
    const std::optional<QList<OrphanText>> current = find(secrets, *projects);
    if (!current) {
        removal.result = Removal::Result::keyringRefused;
        return removal;
    }
    for (const OrphanText& orphan : chosen) {
        if (!current->contains(orphan)) {
            ++removal.kept;
            continue;
        }
        const QString account = ProfileStorage::profileAccount(orphan.projectId, orphan.profile);
        if (!ProfileStorage::keychainDelete(secrets, account, service())) {
            // Earlier deletions stand. With three chosen, the first listed again, the second
            // deleted and the third refused, kept and removed are both 1.
            removal.result = Removal::Result::keyringRefused;
            return removal;
        }
        ++removal.removed;
    }
    return removal;
}

} // namespace OrphanTexts
