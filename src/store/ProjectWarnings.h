#pragma once

#include "Project.h"
#include "Warnings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

class SecretStore;

// Computes the warnings of projects from their files, the stored profile texts and git. Every
// failure counts as no warning.
class ProjectWarnings
{
public:
    ProjectWarnings(SecretStore& secrets, QString gitProgram);

    // The warnings of every project. The git checks of all projects run side by side; this
    // returns when every result is in.
    QHash<QUuid, Warnings> compute(const QList<Project>& projects) const;

    // .env holds a text that is not the active profile's stored text.
    bool envFileEdited(const Project& project) const;
    // git reports .env as ignored; every failure counts as ignored.
    bool envIgnoredByGit(const Project& project) const;

private:
    QString activeText(const Project& project, const QHash<QString, QByteArray>& prefetched) const;
    bool envFileEdited(const Project& project, const QString& activeText) const;
    QStringList missingKeys(const Project& project, const QString& activeText) const;

    SecretStore& m_secrets;
    QString m_gitProgram;
};
