#include "ProjectListMerge.h"

#include <algorithm>

namespace {

// The result points into the list passed in, so it holds only while that list lives unmodified;
// null means no project has the id.
const Project* find(const QList<Project>& projects, const QUuid& id)
{
    const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                    [&](const Project& project) { return project.id == id; });
    return found == projects.cend() ? nullptr : &*found;
}

// For an optional value, clearing it here is a change too and wins over the stored value.
template <typename Value>
Value changedValue(const Value& basis, const Value& mine, const Value& stored)
{
    return mine != basis ? mine : stored;
}

// Where a name added here goes in the merged list: after the name it follows here.
qsizetype insertionIndex(const QStringList& merged, const QStringList& mine, qsizetype indexInMine)
{
    if (indexInMine == 0) {
        return 0;
    }
    const qsizetype previous = merged.indexOf(mine.at(indexInMine - 1));
    return previous < 0 ? merged.size() : previous + 1;
}

QStringList mergedProfiles(const QStringList& basis, const QStringList& mine,
                           const QStringList& stored)
{
    if (mine == basis) {
        return stored;
    }
    if (stored == basis) {
        return mine;
    }
    QStringList merged = stored;
    for (const QString& name : basis) {
        if (!mine.contains(name)) {
            merged.removeAll(name);
        }
    }
    for (qsizetype i = 0; i < mine.size(); ++i) {
        const QString& name = mine.at(i);
        if (!basis.contains(name) && !merged.contains(name)) {
            merged.insert(insertionIndex(merged, mine, i), name);
        }
    }
    return merged;
}

// Each name's choice as one side left it: changed here, it is this side's; otherwise the
// stored one.
QSet<QString> mergedChoices(const QSet<QString>& basis, const QSet<QString>& mine,
                            const QSet<QString>& stored)
{
    return (stored - (basis - mine)) | (mine - basis);
}

std::optional<QString> mergedActive(const Project& basis, const Project& mine,
                                    const Project& stored, const QStringList& profiles)
{
    std::optional<QString> active = changedValue(basis.active, mine.active, stored.active);
    // Only a name that the merge dropped: an active name that no side lists stays as it was.
    const bool dropped = active && !profiles.contains(*active) &&
                         (basis.profiles.contains(*active) || mine.profiles.contains(*active) ||
                          stored.profiles.contains(*active));
    if (dropped) {
        active.reset();
    }
    return active;
}

Project mergedProject(const Project& basis, const Project& mine, const Project& stored)
{
    Project merged;
    merged.id = stored.id;
    merged.name = changedValue(basis.name, mine.name, stored.name);
    merged.path = changedValue(basis.path, mine.path, stored.path);
    merged.profiles = mergedProfiles(basis.profiles, mine.profiles, stored.profiles);
    // The two sets never share a name (one holds only names the rule protects, the other
    // none), so merged apart they still do not.
    merged.protectedProfiles =
        mergedChoices(basis.protectedProfiles, mine.protectedProfiles, stored.protectedProfiles);
    merged.unprotectedProfiles = mergedChoices(basis.unprotectedProfiles, mine.unprotectedProfiles,
                                               stored.unprotectedProfiles);
    merged.active = mergedActive(basis, mine, stored, merged.profiles);
    return merged;
}

void append(PersistedProjects& list, const Project& project,
            const ProjectList::UnknownMembers& unknownMembers)
{
    list.projects.append(project);
    const QJsonObject unknown = unknownMembers.value(project.id);
    if (!unknown.isEmpty()) {
        list.unknownMembers.insert(project.id, unknown);
    }
}

} // namespace

PersistedProjects ProjectListMerge::merged(const PersistedProjects& basis,
                                           const PersistedProjects& mine,
                                           const PersistedProjects& stored)
{
    const bool unchangedThere = !stored.damage && stored.projects == basis.projects &&
                                stored.unknownMembers == basis.unknownMembers;
    if (unchangedThere) {
        return PersistedProjects{mine.projects, mine.unknownMembers, std::nullopt};
    }
    PersistedProjects merged;
    for (const Project& theirs : stored.projects) {
        const Project* before = find(basis.projects, theirs.id);
        const Project* here = find(mine.projects, theirs.id);
        if (!here) {
            // Removed here, or added there.
            if (!before) {
                append(merged, theirs, stored.unknownMembers);
            }
            continue;
        }
        // A project that the basis lacks but both sides have (kept here while the stored list
        // was damaged, and readable again) counts as unchanged there.
        append(merged, mergedProject(before ? *before : theirs, *here, theirs),
               stored.unknownMembers);
    }
    for (const Project& here : mine.projects) {
        if (find(stored.projects, here.id)) {
            continue;
        }
        const bool addedHere = !find(basis.projects, here.id);
        if (addedHere || stored.damage) {
            append(merged, here, mine.unknownMembers);
        }
    }
    return merged;
}
