#pragma once

#include "FileWatcher.h"
#include "LoginItem.h"
#include "PreferenceStore.h"
#include "PresencePrompt.h"
#include "ProjectWarnings.h"
#include "Project.h"
#include "SecretStore.h"
#include "SwitchOutcome.h"
#include "Warnings.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>

// The system services the store works with, handed over at construction.
struct StoreServices
{
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<FileWatcher> watcher;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<PresencePrompt> presence;
    QString gitProgram = QStringLiteral("/usr/bin/git");
};

// The application's one model object. It is the only writer of the project list, of profile
// texts and of the projects' .env files; views read its properties and call its operations.
// Main thread only.
class Store : public QObject
{
    Q_OBJECT

public:
    Store(QList<Project> projects, StoreServices services, QObject* parent = nullptr);
    ~Store() override;

    const QList<Project>& projects() const { return m_projects; }
    const QHash<QUuid, Warnings>& warnings() const { return m_warnings; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    int revision() const { return m_revision; }
    bool hasWarnings() const;

    // Projects and switching
    void addProject(const QString& folder); // an absolute path or a file URL
    QCoro::Task<> removeProject(Project project);
    SwitchOutcome switchProfile(const QString& profile, const QUuid& projectId, bool force);
    void saveEnvEdits(const Project& project);
    std::optional<QString> readProfile(const Project& project, const QString& profile) const;
    bool saveProfile(const QString& text, const QString& profile, const Project& project);
    QCoro::Task<bool> authorizeProfile(QString profile, Project project, QString actionPhrase);
    void refreshWarnings();

    // Profile maintenance
    bool isValidProfileName(const QString& name, const Project& project) const;
    bool renameProfile(const QString& oldName, const QString& newName, const Project& project);
    void deleteProfile(const QString& profile, const Project& project);
    void setProtected(bool on, const QString& profile, const Project& project);
    void setLaunchAtLogin(bool on);

    bool envFileEdited(const Project& project) const;
    bool envIgnoredByGit(const Project& project) const;

Q_SIGNALS:
    void projectsChanged();
    void warningsChanged();
    void launchAtLoginChanged();
    void revisionChanged();

private:
    std::optional<qsizetype> indexOfProject(const QUuid& id) const;
    void importProfiles(Project& project);
    QCoro::Task<bool> confirm(QString reason);
    // Tells observers, saves the list, and re-points the watcher when folders came or went.
    void projectsDidChange(bool foldersChanged);
    void watchProjectFolders();
    bool writeEnvFile(const QString& text, const Project& project);
    void setLaunchAtLoginState(bool enabled);

    QList<Project> m_projects;
    QHash<QUuid, Warnings> m_warnings;
    bool m_launchAtLogin = false;
    int m_revision = 0;
    StoreServices m_services;
    ProjectWarnings m_projectWarnings;
};
