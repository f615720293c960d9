#pragma once

#include "KeyringState.h"
#include "Project.h"
#include "Warnings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class SecretStore;

// Computes the warnings of projects from their files, the stored profile texts and git. Every
// failure counts as no warning, except a .env that is there and cannot be read. While the keyring
// is not open, nothing that needs a profile's text (edited, missing) is computed, and nothing asks
// to unlock it.
class ProjectWarnings
{
public:
    ProjectWarnings(SecretStore& secrets, QString gitProgram);

    // The warnings of every project, given the keyring's state at the start of the refresh. git
    // is asked once per repository, the repositories side by side; this returns when every
    // result is in.
    QHash<QUuid, Warnings> compute(const QList<Project>& projects, KeyringState keyring) const;
    // The same from the texts of the projects' .env files as EnvFile::readText gave them, for a
    // caller that reads them for more: a large .env is then read once.
    QHash<QUuid, Warnings> compute(const QList<Project>& projects, KeyringState keyring,
                                   const QHash<QUuid, std::optional<QString>>& envTexts) const;

    // .env holds a text that is not the active profile's stored text; false while the keyring
    // cannot tell.
    bool envFileEdited(const Project& project) const;
    // The same for a text of .env that the caller read. Compared byte for byte: a text in
    // another Unicode normalisation is other bytes for every program that reads the file.
    bool envFileEdited(const Project& project, const std::optional<QString>& envText) const;
    // Something other than a directory is at .env and cannot be read as text.
    bool envFileUnreadable(const Project& project) const;
    // git reports .env as ignored; every failure counts as ignored.
    bool envIgnoredByGit(const Project& project) const;

private:
    // The active profile's text, empty without one; none while the keyring cannot tell.
    std::optional<QString> activeText(const Project& project,
                                      const QHash<QString, QByteArray>& prefetched) const;
    bool envFileEdited(const Project& project, const QString& activeText,
                       const std::optional<QString>& envText) const;
    QStringList missingKeys(const Project& project, const QString& activeText) const;
    // edited and missing, from the active profiles' texts and the texts of the .env files.
    void addTextWarnings(const QList<Project>& projects,
                         const QHash<QUuid, std::optional<QString>>& envTexts,
                         QHash<QUuid, Warnings>& warnings) const;

    // envNotKept of the projects without a listed active profile, from the texts of their .env
    // files and all their profiles' stored texts; the keyring is open.
    void addEnvNotKept(const QList<Project>& projects,
                       const QHash<QUuid, std::optional<QString>>& envTexts,
                       QHash<QUuid, Warnings>& warnings) const;

    // The profile files still beside each project, told apart from their stored texts when the
    // keyring is open.
    void addFilesOnDisk(const QList<Project>& projects, KeyringState keyring,
                        QHash<QUuid, Warnings>& warnings) const;

    SecretStore& m_secrets;
    QString m_gitProgram;
};
