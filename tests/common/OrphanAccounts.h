#pragma once

#include "ProfileStorage.h"
#include "Project.h"
#include "SecretStore.h"

#include <QStringList>

// Every account of the profile service, sorted; one that cannot be listed shows as a name no
// test expects.
inline QStringList storedAccounts(SecretStore& secrets)
{
    QStringList found = secrets.accounts(QString::fromUtf16(ProfileStorage::profileService))
                            .value_or(QStringList{QStringLiteral("<unreadable>")});
    found.sort();
    return found;
}

// The accounts that no profile of these projects names.
inline QStringList orphanAccounts(SecretStore& secrets, const QList<Project>& projects)
{
    QStringList orphans = storedAccounts(secrets);
    for (const Project& project : projects) {
        for (const QString& profile : project.profiles) {
            orphans.removeAll(ProfileStorage::profileAccount(project.id, profile));
        }
    }
    return orphans;
}
