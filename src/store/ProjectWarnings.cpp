#include "ProjectWarnings.h"

#include "DotEnv.h"
#include "EnvFile.h"
#include "ProfileStorage.h"
#include "SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char16_t* exampleFileNames[] = {u".env.example", u".env.sample", u".env.template",
                                                u".env.dist"};

std::optional<QString> firstExampleText(const QString& folder)
{
    for (const char16_t* name : exampleFileNames) {
        if (std::optional<QString> text =
                EnvFile::readText(folder + u'/' + QString::fromUtf16(name)))
            return text;
    }
    return std::nullopt;
}

// Starts "git check-ignore -q .env" in the folder, its output sent to the null device, and
// returns its process id, or -1 when it cannot be started. posix_spawn does not wait for the
// program to start, so many checks can be under way at once.
pid_t startGitCheck(const QString& gitProgram, const QString& folder)
{
    const QByteArray program = QFile::encodeName(gitProgram);
    const QByteArray folderName = QFile::encodeName(folder);
    const char* const arguments[] = {program.constData(),
                                     "-C",
                                     folderName.constData(),
                                     "-c",
                                     "core.fsmonitor=false",
                                     "check-ignore",
                                     "-q",
                                     ".env",
                                     nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.constData(), &actions, nullptr,
                                  const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Exit status 0 is "ignored", 1 "not ignored", 128 "not a work tree": only 1 is not ignored,
// and so is every failure.
bool reportsIgnored(pid_t gitCheck)
{
    if (gitCheck < 0)
        return true;
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(gitCheck, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited != gitCheck || !WIFEXITED(status) || WEXITSTATUS(status) != 1;
}

// The folders whose .env git does not ignore. Every check is started before the first is
// waited for, so they run side by side.
QSet<QString> foldersNotIgnoringEnv(const QString& gitProgram, const QStringList& folders)
{
    QSet<QString> notIgnored;
    // A missing git would fail once per folder, slowly; it means no warning for any of them.
    if (::access(QFile::encodeName(gitProgram).constData(), X_OK) != 0)
        return notIgnored;
    std::vector<pid_t> checks;
    checks.reserve(static_cast<size_t>(folders.size()));
    for (const QString& folder : folders)
        checks.push_back(startGitCheck(gitProgram, folder));
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (!reportsIgnored(checks[static_cast<size_t>(i)]))
            notIgnored.insert(folders[i]);
    }
    return notIgnored;
}

} // namespace

ProjectWarnings::ProjectWarnings(SecretStore& secrets, QString gitProgram)
    : m_secrets(secrets), m_gitProgram(std::move(gitProgram))
{}

std::optional<QString>
ProjectWarnings::activeText(const Project& project,
                            const QHash<QString, QByteArray>& prefetched) const
{
    if (!project.active)
        return QString();
    const ProfileRead active =
        ProfileStorage::readProfile(m_secrets, project, *project.active, prefetched);
    if (active.keyring != KeyringState::open)
        return std::nullopt;
    // A profile without a stored text counts as empty.
    return active.text.value_or(QString());
}

bool ProjectWarnings::envFileEdited(const Project& project) const
{
    const std::optional<QString> text = activeText(project, {});
    return text && envFileEdited(project, *text);
}

bool ProjectWarnings::envFileEdited(const Project& project, const QString& activeText) const
{
    if (!project.active)
        return false;
    const std::optional<QString> envText = EnvFile::readText(EnvFile::envPath(project.path));
    return envText && !DotEnv::canonicallyEqual(*envText, activeText);
}

void ProjectWarnings::addTextWarnings(const QList<Project>& projects,
                                      QHash<QUuid, Warnings>& warnings) const
{
    QSet<QString> activeAccounts;
    for (const Project& project : projects) {
        if (project.active)
            activeAccounts.insert(ProfileStorage::profileAccount(project.id, *project.active));
    }
    const QHash<QString, QByteArray> storedTexts =
        m_secrets.readMany(QString::fromUtf16(ProfileStorage::profileService), activeAccounts);
    for (const Project& project : projects) {
        const std::optional<QString> text = activeText(project, storedTexts);
        if (!text)
            continue;
        Warnings& entry = warnings[project.id];
        entry.edited = envFileEdited(project, *text);
        entry.missing = missingKeys(project, *text);
    }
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
    return reportsIgnored(startGitCheck(m_gitProgram, project.path));
}

QHash<QUuid, Warnings> ProjectWarnings::compute(const QList<Project>& projects,
                                                KeyringState keyring) const
{
    // git runs on a worker thread, all checks at once, while this thread reads the files and
    // the stored texts.
    QStringList gitFolders;
    for (const Project& project : projects) {
        if (QFileInfo::exists(EnvFile::envPath(project.path)))
            gitFolders.append(project.path);
    }
    QFuture<QSet<QString>> notIgnoredFolders =
        QtConcurrent::run(foldersNotIgnoringEnv, m_gitProgram, gitFolders);

    QHash<QUuid, Warnings> result;
    for (const Project& project : projects)
        result.insert(project.id, Warnings{});
    if (keyring == KeyringState::open)
        addTextWarnings(projects, result);
    const QSet<QString> notIgnored = notIgnoredFolders.result();
    for (const Project& project : projects)
        result[project.id].notIgnored = notIgnored.contains(project.path);
    return result;
}
