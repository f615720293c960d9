#include "ProjectWarnings.h"

#include "DotEnv.h"
#include "EnvFile.h"
#include "ProfileStorage.h"

#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <vector>

namespace {

constexpr const char16_t* exampleFileNames[] = {u".env.example", u".env.sample",
                                                u".env.template", u".env.dist"};

std::optional<QString> firstExampleText(const QString& folder)
{
    for (const char16_t* name : exampleFileNames) {
        if (std::optional<QString> text = EnvFile::readText(folder + u'/' + QString::fromUtf16(name)))
            return text;
    }
    return std::nullopt;
}

// "git check-ignore -q" answers 0 for ignored, 1 for not ignored, 128 outside a work tree.
std::unique_ptr<QProcess> startGitCheck(const QString& gitProgram, const QString& folder)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(gitProgram);
    process->setArguments({QStringLiteral("-C"), folder, QStringLiteral("-c"),
                           QStringLiteral("core.fsmonitor=false"), QStringLiteral("check-ignore"),
                           QStringLiteral("-q"), QStringLiteral(".env")});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->start();
    return process;
}

bool reportsIgnored(QProcess& git)
{
    if (!git.waitForStarted(-1) || !git.waitForFinished(-1))
        return true;
    return git.exitStatus() != QProcess::NormalExit || git.exitCode() != 1;
}

} // namespace

ProjectWarnings::ProjectWarnings(SecretStore& secrets, QString gitProgram)
    : m_secrets(secrets), m_gitProgram(std::move(gitProgram))
{
}

QString ProjectWarnings::activeText(const Project& project) const
{
    if (!project.active)
        return {};
    return ProfileStorage::readProfile(m_secrets, project, *project.active).value_or(QString());
}

bool ProjectWarnings::envFileEdited(const Project& project) const
{
    return envFileEdited(project, activeText(project));
}

bool ProjectWarnings::envFileEdited(const Project& project, const QString& activeText) const
{
    if (!project.active)
        return false;
    const std::optional<QString> envText = EnvFile::readText(EnvFile::envPath(project.path));
    return envText && !DotEnv::canonicallyEqual(*envText, activeText);
}

QStringList ProjectWarnings::missingKeys(const Project& project, const QString& activeText) const
{
    if (!project.active)
        return {};
    const std::optional<QString> example = firstExampleText(project.path);
    if (!example)
        return {};
    return DotEnv::missingKeys(*example, activeText);
}

bool ProjectWarnings::envIgnoredByGit(const Project& project) const
{
    const std::unique_ptr<QProcess> git = startGitCheck(m_gitProgram, project.path);
    return reportsIgnored(*git);
}

QHash<QUuid, Warnings> ProjectWarnings::compute(const QList<Project>& projects) const
{
    // Start every git check first, then read files and texts while they run.
    std::vector<std::unique_ptr<QProcess>> gitChecks;
    gitChecks.reserve(static_cast<size_t>(projects.size()));
    for (const Project& project : projects) {
        const bool envExists = QFileInfo::exists(EnvFile::envPath(project.path));
        gitChecks.push_back(envExists ? startGitCheck(m_gitProgram, project.path) : nullptr);
    }

    QHash<QUuid, Warnings> result;
    for (qsizetype i = 0; i < projects.size(); ++i) {
        const Project& project = projects[i];
        const QString text = activeText(project);
        Warnings warnings;
        warnings.edited = envFileEdited(project, text);
        warnings.missing = missingKeys(project, text);
        result.insert(project.id, warnings);
    }
    for (qsizetype i = 0; i < projects.size(); ++i) {
        if (QProcess* git = gitChecks[static_cast<size_t>(i)].get())
            result[projects[i].id].notIgnored = !reportsIgnored(*git);
    }
    return result;
}
