/*
 * Derives a project's id text, its protected profiles and its hash from the plain fields.
 */
#include "Project.h"

#include "UuidText.h"

#include <QHashFunctions>

QString Project::idText() const
{
    return uuidText(id);
}

QSet<QString> Project::effectiveProtected() const
{
    // An explicit empty set still counts as set and protects nothing, not even "prod".
    if (protectedProfiles)
        return *protectedProfiles;
    QSet<QString> result;
    for (const QString& profile : profiles) {
        if (profile.toLower().contains(u"prod"))
            result.insert(profile);
    }
    return result;
}

bool Project::isProtected(const QString& profile) const
{
    // Under the default rule, a name missing from `profiles` is unprotected even if it contains
    // "prod".
    return effectiveProtected().contains(profile);
}

size_t qHash(const Project& project, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, project.id);
    seed = combine(seed, project.name);
    seed = combine(seed, project.path);
    seed = combine(seed, project.profiles);
    // An absent name and an empty one hash alike here; the has_value() below tells them apart.
    seed = combine(seed, project.active.value_or(QString()));
    seed = combine(seed, project.active.has_value());
    seed = combine(seed, project.protectedProfiles.has_value());
    // Equal sets may iterate in different orders, so the combination must not depend on order.
    if (project.protectedProfiles)
        seed = combine(seed, qHashRangeCommutative(project.protectedProfiles->begin(),
                                                   project.protectedProfiles->end(), 0));
    return seed;
}
