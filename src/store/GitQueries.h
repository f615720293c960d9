#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Asks git about the .env files of project folders: once per repository, with the path of every
// folder in it, and the repositories side by side. Nothing is remembered between calls, so every
// answer is git's of the moment. A missing or failing git means no finding.
class GitQueries
{
public:
    struct EnvFindings
    {
        QSet<QString> notIgnored; // git neither ignores nor tracks the folder's .env
        QSet<QString> tracked;    // git tracks it, whatever .gitignore says
    };

    explicit GitQueries(QString gitProgram);

    // The findings for the .env of each folder, each folder as given.
    EnvFindings askAboutEnv(const QStringList& folders) const;

private:
    QString m_gitProgram;
};
