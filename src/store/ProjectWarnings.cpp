/*
 * Works out, for each project, what to warn about: a .env that differs from the active profile's
 * text or that no profile holds, example keys the active text lacks, profile files on disk, an
 * unreadable .env, and what git reports. compute starts git on a worker thread, gives each project
 * an entry, runs the text checks only when the keyring is open, lists the files, and then waits
 * for git. The add methods first gather the accounts they need, read them from the secret store in
 * one call, and hand the result on as a prefetched hash. The queries for a single project share
 * the same helpers.
 */
#include "ProjectWarnings.h"

#include "DotEnv.h"
#include "EnvFile.h"
#include "GitQueries.h"
#include "ProfileFiles.h"
#include "ProfileStorage.h"
#include "SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/stat.h>

namespace {

// Tried in this order; the first that can be read as text is used and the rest are not looked at.
constexpr const char16_t* exampleFileNames[] = {u".env.example", u".env.sample", u".env.template",
                                                u".env.dist"};

std::optional<QString> firstExampleText(const QString& folder)
{
    for (const char16_t* name : exampleFileNames) {
        if (std::optional<QString> text =
                EnvFile::readText(folder + u'/' + QString::fromUtf16(name))) {
            return text;
        }
    }
    return std::nullopt;
}

// The folder's .env as text, or none; and whether what is there cannot be read as text.
struct EnvFileState
{
    std::optional<QString> text;
    bool unreadable = false;
};

// The caller passes in the text it already read, so the file is not read twice. Only when there is
// none does lstat tell a .env that is absent (unreadable stays false) from one that is there but
// gave no text.
EnvFileState envFileState(const QString& folder, std::optional<QString> text)
{
    const QString path = EnvFile::envPath(folder);
    EnvFileState state{std::move(text)};
    if (!state.text) {
        // lstat, so that a link to nothing or to a directory counts: a switch replaces the link.
        // A directory itself is left out: no switch can replace it, so none loses anything.
        struct stat entry = {};
        state.unreadable =
            ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && !S_ISDIR(entry.st_mode);
    }
    return state;
}

EnvFileState readEnvFile(const QString& folder)
{
    return envFileState(folder, EnvFile::readText(EnvFile::envPath(folder)));
}

// An active name that the profile list lacks counts as no active profile here, so addEnvNotKept
// still checks such a project.
bool hasListedActive(const Project& project)
{
    return project.active && project.profiles.contains(*project.active);
}

// Whether the text is one that some profile of the project holds. A profile whose text cannot be
// read as text holds none.
bool isSomeProfilesText(SecretStore& secrets, const Project& project, const QString& text,
                        const QHash<QString, QByteArray>& prefetched)
{
    // An optional without a value equals no string, which keeps a profile without a readable text
    // from matching even an empty one.
    return std::any_of(
        project.profiles.cbegin(), project.profiles.cend(), [&](const QString& profile) {
            return ProfileStorage::readProfile(secrets, project, profile, prefetched).text == text;
        });
}

} // namespace

ProjectWarnings::ProjectWarnings(SecretStore& secrets, QString gitProgram)
    : m_secrets(secrets), m_gitProgram(std::move(gitProgram))
{}

// None means that the keyring did not open, so the text is unknown and must not be compared with
// anything. A project without an active profile gives an empty string instead; envFileEdited and
// missingKeys check project.active themselves and report nothing for it.
std::optional<QString>
ProjectWarnings::activeText(const Project& project,
                            const QHash<QString, QByteArray>& prefetched) const
{
    if (!project.active) {
        return QString();
    }
    const ProfileRead active =
        ProfileStorage::readProfile(m_secrets, project, *project.active, prefetched);
    if (active.keyring != KeyringState::open) {
        return std::nullopt;
    }
    // A profile without a stored text counts as empty.
    return active.text.value_or(QString());
}

bool ProjectWarnings::envFileEdited(const Project& project) const
{
    return envFileEdited(project, readEnvFile(project.path).text);
}

bool ProjectWarnings::envFileEdited(const Project& project,
                                    const std::optional<QString>& envText) const
{
    const std::optional<QString> text = activeText(project, {});
    // An unknown active text gives false, so a closed keyring is not reported as an edit.
    return text && envFileEdited(project, *text, envText);
}

bool ProjectWarnings::envFileUnreadable(const Project& project) const
{
    return readEnvFile(project.path).unreadable;
}

// Covers the projects that have no listed active profile to compare .env with. For example, a
// project with no active profile, the profiles "dev" and "prod" and a .env of A=1 adds two
// accounts to the read, and is warned about unless one of the two texts is exactly A=1. A project
// without profiles matches nothing, so any text in its .env brings the warning.
void ProjectWarnings::addEnvNotKept(const QList<Project>& projects,
                                    const QHash<QUuid, std::optional<QString>>& envTexts,
                                    QHash<QUuid, Warnings>& warnings) const
{
    // An empty .env has nothing to lose, and one that is no text is the unreadable warning's.
    QList<Project> unkept;
    QSet<QString> accounts;
    for (const Project& project : projects) {
        const std::optional<QString> env = envTexts.value(project.id);
        if (hasListedActive(project) || !env || env->isEmpty()) {
            continue;
        }
        unkept.append(project);
        for (const QString& profile : project.profiles) {
            accounts.insert(ProfileStorage::profileAccount(project.id, profile));
        }
    }
    if (unkept.isEmpty()) {
        return;
    }
    const QHash<QString, QByteArray> storedTexts =
        m_secrets.readMany(QString::fromUtf16(ProfileStorage::profileService), accounts);
    for (const Project& project : std::as_const(unkept)) {
        // The dereference relies on the first loop, which put only projects with a .env text into
        // unkept.
        if (!isSomeProfilesText(m_secrets, project, *envTexts.value(project.id), storedTexts)) {
            warnings[project.id].envNotKept = true;
        }
    }
}

bool ProjectWarnings::envFileEdited(const Project& project, const QString& activeText,
                                    const std::optional<QString>& envText) const
{
    // Both are strict decodings of UTF-8, so equal texts are equal bytes.
    return project.active && envText && *envText != activeText;
}

void ProjectWarnings::addTextWarnings(const QList<Project>& projects,
                                      const QHash<QUuid, std::optional<QString>>& envTexts,
                                      QHash<QUuid, Warnings>& warnings) const
{
    QSet<QString> activeAccounts;
    for (const Project& project : projects) {
        if (project.active) {
            activeAccounts.insert(ProfileStorage::profileAccount(project.id, *project.active));
        }
    }
    const QHash<QString, QByteArray> storedTexts =
        m_secrets.readMany(QString::fromUtf16(ProfileStorage::profileService), activeAccounts);
    for (const Project& project : projects) {
        const std::optional<QString> text = activeText(project, storedTexts);
        // A read can still find the keyring not open although compute was told it was; the project
        // then gets neither of these two warnings.
        if (!text) {
            continue;
        }
        // The entry already carries the unreadable flag set by compute, so single fields are
        // assigned and the entry is not replaced.
        Warnings& entry = warnings[project.id];
        entry.edited = envFileEdited(project, *text, envTexts.value(project.id));
        entry.missing = missingKeys(project, *text);
    }
}

void ProjectWarnings::addFilesOnDisk(const QList<Project>& projects, KeyringState keyring,
                                     QHash<QUuid, Warnings>& warnings) const
{
    // The files are listed whatever the keyring's state; only their likeness to the stored
    // texts needs it, and then all those texts are read at once.
    QHash<QUuid, QList<ProfileFileOnDisk>> found;
    QSet<QString> accounts;
    for (const Project& project : projects) {
        // This reader answers locked for every profile, so the first pass lists the files without
        // asking the keyring. Its list is also the final answer when the keyring is not open.
        QList<ProfileFileOnDisk> files = ProfileFiles::filesOnDisk(project, [](const QString&) {
            return ProfileRead{KeyringState::locked, std::nullopt, std::nullopt};
        });
        for (const ProfileFileOnDisk& file : files) {
            accounts.insert(ProfileStorage::profileAccount(project.id, file.profile));
        }
        if (!files.isEmpty()) {
            found.insert(project.id, std::move(files));
        }
    }
    if (found.isEmpty()) {
        return;
    }
    const QHash<QString, QByteArray> storedTexts =
        keyring == KeyringState::open
            ? m_secrets.readMany(QString::fromUtf16(ProfileStorage::profileService), accounts)
            : QHash<QString, QByteArray>();
    for (const Project& project : projects) {
        if (!found.contains(project.id)) {
            continue;
        }
        // With an open keyring the files are listed a second time, now with a reader that is given
        // the texts read above. Projects without files in the first pass are not listed again.
        warnings[project.id].filesOnDisk =
            keyring == KeyringState::open
                ? ProfileFiles::filesOnDisk(project,
                                            [&](const QString& profile) {
                                                return ProfileStorage::readProfile(
                                                    m_secrets, project, profile, storedTexts);
                                            })
                : found.value(project.id);
    }
}

// Without an active profile there is no text to hold against the example, so nothing is missing.
// An active profile with an empty text is still compared.
QStringList ProjectWarnings::missingKeys(const Project& project, const QString& activeText) const
{
    if (!project.active) {
        return {};
    }
    const std::optional<QString> example = firstExampleText(project.path);
    if (!example) {
        return {};
    }
    return DotEnv::missingKeys(*example, activeText);
}

// True means that git named the folder in neither list, so a tracked .env gives false even when it
// is not listed as notIgnored.
bool ProjectWarnings::envIgnoredByGit(const Project& project) const
{
    const GitQueries::EnvFindings findings = GitQueries(m_gitProgram).askAboutEnv({project.path});
    return !findings.notIgnored.contains(project.path) && !findings.tracked.contains(project.path);
}

QHash<QUuid, Warnings> ProjectWarnings::compute(const QList<Project>& projects,
                                                KeyringState keyring) const
{
    // Each .env is read once here, so the checks that compare its text all judge the same content.
    QHash<QUuid, std::optional<QString>> envTexts;
    for (const Project& project : projects) {
        envTexts.insert(project.id, EnvFile::readText(EnvFile::envPath(project.path)));
    }
    return compute(projects, keyring, envTexts);
}

// envTexts should have an entry for each project. An id it lacks is treated like a .env that gave
// no text, and is marked unreadable when a file is there.
QHash<QUuid, Warnings>
ProjectWarnings::compute(const QList<Project>& projects, KeyringState keyring,
                         const QHash<QUuid, std::optional<QString>>& envTexts) const
{
    // git runs on a worker thread, all checks at once, while this thread reads the files and
    // the stored texts.
    QStringList gitFolders;
    for (const Project& project : projects) {
        // exists follows symbolic links, so git is not asked about a .env that links to nothing,
        // though the unreadable check above still counts it.
        if (QFileInfo::exists(EnvFile::envPath(project.path))) {
            gitFolders.append(project.path);
        }
    }
    // The lambda captures its own GitQueries and folder list instead of this, so it does not use
    // the members from the other thread.
    QFuture<GitQueries::EnvFindings> gitFindings = QtConcurrent::run(
        [git = GitQueries(m_gitProgram), gitFolders] { return git.askAboutEnv(gitFolders); });

    QHash<QUuid, Warnings> result;
    // Each project gets an entry, even one with nothing to warn about, and the steps below add to
    // it.
    for (const Project& project : projects) {
        Warnings entry;
        entry.unreadable = envFileState(project.path, envTexts.value(project.id)).unreadable;
        result.insert(project.id, entry);
    }
    // Without the stored texts, edited, missing and envNotKept cannot be judged and keep their
    // defaults.
    if (keyring == KeyringState::open) {
        addTextWarnings(projects, envTexts, result);
        addEnvNotKept(projects, envTexts, result);
    }
    addFilesOnDisk(projects, keyring, result);
    // Blocks until the worker is done. It is asked for only now so that git's running time
    // overlaps with the reads above.
    const GitQueries::EnvFindings git = gitFindings.result();
    for (const Project& project : projects) {
        Warnings& entry = result[project.id];
        entry.notIgnored = git.notIgnored.contains(project.path);
        entry.tracked = git.tracked.contains(project.path);
    }
    return result;
}
