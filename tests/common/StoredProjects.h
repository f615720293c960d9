#pragma once

#include "LibsecretSecretStore.h"
#include "ProfileStorage.h"
#include "ProjectList.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QTest>

// Projects in the user's stored list and their texts in the keyring, as the application leaves
// them, for tests that run the real binary on them.
class StoredProjects
{
public:
    explicit StoredProjects(QString root) : m_root(std::move(root)) {}

    QString folder(const QString& relative) const { return m_root + u'/' + relative; }

    // A new project in an empty folder under the root, written to the stored list at once.
    Project add(const QString& relative, const QStringList& profiles,
                std::optional<QString> active = std::nullopt)
    {
        QDir(folder(relative)).removeRecursively();
        QDir().mkpath(folder(relative));
        Project project;
        project.id = QUuid::createUuid();
        project.name = QDir(folder(relative)).dirName();
        project.path = folder(relative);
        project.profiles = profiles;
        project.active = std::move(active);
        QList<Project> projects = stored();
        projects.append(project);
        XdgPreferenceStore preferences;
        saveProjects(preferences, projects);
        return project;
    }

    bool storeText(const Project& project, const QString& profile, const QString& text)
    {
        return ProfileStorage::keychainWrite(m_secrets, text,
                                             ProfileStorage::profileAccount(project.id, profile));
    }

    std::optional<QString> text(const Project& project, const QString& profile)
    {
        return ProfileStorage::readProfile(m_secrets, project, profile).text;
    }

    QList<Project> stored() const
    {
        const XdgPreferenceStore preferences;
        return loadPersistedProjects(preferences).projects;
    }

    // The project of that id as the list holds it now.
    std::optional<Project> storedProject(const QUuid& id) const
    {
        for (const Project& project : stored()) {
            if (project.id == id) {
                return project;
            }
        }
        return std::nullopt;
    }

    void clear()
    {
        XdgPreferenceStore preferences;
        saveProjects(preferences, {});
    }

private:
    QString m_root;
    LibsecretSecretStore m_secrets;
};
