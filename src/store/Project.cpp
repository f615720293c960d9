/*
 * Works out which of a project's profiles are protected. The name alone gives a default, and the
 * two sets record departures from it: `protectedProfiles` for names the default leaves open,
 * `unprotectedProfiles` for names it guards. The methods that change the sets keep to that rule,
 * and `isProtected` puts sets and default together.
 */
#include "Project.h"

#include "ProductionProfile.h"
#include "UuidText.h"

#include <QHashFunctions>

QString Project::idText() const
{
    return uuidText(id);
}

bool Project::isProtectedByName(const QString& profile)
{
    return isProtectedByDefaultName(profile);
}

QSet<QString> Project::effectiveProtected() const
{
    QSet<QString> result = protectedProfiles;
    for (const QString& profile : profiles) {
        if (isProtected(profile)) {
            result.insert(profile);
        }
    }
    return result;
}

bool Project::isProtected(const QString& profile) const
{
    // An explicit choice counts even for a name the project does not list; the default below does
    // not.
    if (protectedProfiles.contains(profile)) {
        return true;
    }
    // The rule is about the profiles there are: a name no longer listed keeps no text to guard.
    return profiles.contains(profile) && isProtectedByName(profile) &&
           !unprotectedProfiles.contains(profile);
}

void Project::chooseProtection(const QString& profile, bool on)
{
    // Clearing both sets first keeps a name from standing in both, and lets a choice equal to the
    // default leave no entry. For a name guarded by default, off adds it to `unprotectedProfiles`
    // and a later on just removes it.
    forgetProtection(profile);
    if (isProtectedByName(profile) == on) {
        return;
    }
    if (on) {
        protectedProfiles.insert(profile);
    } else {
        unprotectedProfiles.insert(profile);
    }
}

void Project::renameProtection(const QString& oldName, const QString& newName)
{
    // Both answers are taken before the entries are wiped. `profiles` must still list the old name
    // here, or protection it has by default reads as none.
    const bool wasProtected = isProtected(oldName);
    const bool turnedOff = unprotectedProfiles.contains(oldName);
    forgetProtection(oldName);
    forgetProtection(newName);
    // An old name that was neither protected nor turned off hands nothing on, and the new name
    // gets its own default.
    if (wasProtected || turnedOff) {
        chooseProtection(newName, wasProtected);
    }
}

void Project::forgetProtection(const QString& profile)
{
    protectedProfiles.remove(profile);
    unprotectedProfiles.remove(profile);
}

void Project::takeInProtection(const QSet<QString>& listedProtected,
                               const QSet<QString>& listedUnprotected)
{
    protectedProfiles.clear();
    unprotectedProfiles.clear();
    for (const QString& profile : listedProtected) {
        if (!isProtectedByName(profile)) {
            protectedProfiles.insert(profile);
        }
    }
    for (const QString& profile : listedUnprotected) {
        // A name in both lists ends up protected, and entries that merely repeat the default are
        // dropped.
        if (isProtectedByName(profile) && !listedProtected.contains(profile)) {
            unprotectedProfiles.insert(profile);
        }
    }
}

bool Project::hasProtectionChoices() const
{
    return !protectedProfiles.isEmpty() || !unprotectedProfiles.isEmpty();
}

size_t qHash(const Project& project, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, project.id);
    seed = combine(seed, project.name);
    seed = combine(seed, project.path);
    seed = combine(seed, project.profiles);
    seed = combine(seed, project.active.value_or(QString()));
    seed = combine(seed, project.active.has_value());
    // Equal sets may iterate in different orders, so their elements are combined in a way that
    // order cannot change.
    seed = combine(seed, qHashRangeCommutative(project.protectedProfiles.begin(),
                                               project.protectedProfiles.end(), 0));
    seed = combine(seed, qHashRangeCommutative(project.unprotectedProfiles.begin(),
                                               project.unprotectedProfiles.end(), 0));
    return seed;
}
