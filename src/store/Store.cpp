#include "Store.h"

#include "ControlEscapes.h"
#include "DotEnv.h"
#include "EnvFile.h"
#include "OrphanTexts.h"
#include "ProfileFiles.h"
#include "ProfileNames.h"
#include "ProfileStamps.h"
#include "ProjectList.h"
#include "ProjectListMerge.h"
#include "ProjectWarnings.h"
#include "StoreLog.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString folderPath(const QString& folder)
{
    QString path = folder.startsWith(u"file:"_s) ? QUrl(folder).toLocalFile() : folder;
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

const char* switchOutcomeName(SwitchOutcome outcome)
{
    switch (outcome) {
    case SwitchOutcome::switched:
        return "switched";
    case SwitchOutcome::unsavedEdits:
        return "refused, .env holds edits";
    case SwitchOutcome::failed:
        return "failed";
    case SwitchOutcome::changedMeanwhile:
        return "refused, changed meanwhile";
    case SwitchOutcome::listBusy:
        return "refused, the project list was busy";
    }
    return "unknown";
}

} // namespace

Store::Store(QList<Project> projects, StoreServices services, QObject* parent)
    : QObject(parent), m_projects(std::move(projects)), m_listBasis{m_projects, {}, {}},
      m_services(std::move(services)), m_projectWarnings(std::make_unique<ProjectWarnings>(
                                           *m_services.secrets, m_services.gitProgram))
{
    m_keyringWorker.setMaxThreadCount(1);
    m_warningsWorker.setMaxThreadCount(1);
    connect(&m_refreshWatcher, &QFutureWatcher<ComputedWarnings>::finished, this,
            &Store::finishWarningsRefresh);
    m_launchAtLogin = m_services.loginItem->status() == LoginItem::Status::enabled;
    // The connection ends with the store, so the watcher never calls into a store that is gone.
    if (m_services.watcher) {
        connect(m_services.watcher.get(), &FileWatcher::changed, this, &Store::refreshWarnings);
    }
    // A keyring daemon that went away or came back changes what every view may show.
    if (m_services.keyringWatcher) {
        connect(m_services.keyringWatcher.get(), &KeyringWatcher::changed, this,
                &Store::refreshWarnings);
    }
    if (m_services.listWatcher) {
        connect(m_services.listWatcher.get(), &FileWatcher::changed, this,
                &Store::takeInStoredList);
    }
    // Nobody observes yet: nothing to announce.
    recomputeWarnings();
}

Store::Store(StoreServices services, PersistedProjects persisted, QObject* parent)
    : Store(std::move(persisted.projects), std::move(services), parent)
{
    m_unknownMembers = std::move(persisted.unknownMembers);
    m_listBasis.unknownMembers = m_unknownMembers;
    m_projectListDamage = std::move(persisted.damage);
    if (m_projectListDamage) {
        m_projectListDamage->keptCopy =
            ProjectList::keepUnreadableCopy(*m_services.preferences).value_or(QString());
    }
}

Store::~Store() = default;

bool Store::hasWarnings() const
{
    return std::any_of(m_warnings.cbegin(), m_warnings.cend(),
                       [](const Warnings& warnings) { return !warnings.isEmpty(); });
}

std::optional<qsizetype> Store::indexOfProject(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_projects.size(); ++i) {
        if (m_projects[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<Project> Store::project(const QUuid& projectId) const
{
    const std::optional<qsizetype> index = indexOfProject(projectId);
    if (!index) {
        return std::nullopt;
    }
    return m_projects[*index];
}

std::optional<Project> Store::projectAt(const QString& folder) const
{
    const QString path = folderPath(folder);
    for (const Project& project : m_projects) {
        if (project.path == path) {
            return project;
        }
    }
    return std::nullopt;
}

bool Store::addProject(const QString& folder)
{
    m_lastRefusal.reset();
    m_foundAgain.clear();
    const QString path = folderPath(folder);
    if (!QDir::isAbsolutePath(path)) {
        return false;
    }
    if (std::any_of(m_projects.cbegin(), m_projects.cend(),
                    [&](const Project& project) { return project.path == path; })) {
        return true;
    }
    // Held from the look for kept texts to the record's write: a prune or another add in
    // another process comes wholly before or after, so no text is adopted that is being
    // deleted, and no id is given to two projects.
    const std::optional<bool> added =
        underTurn([&](Changes& changes) { return addHoldingTurn(path, changes); });
    if (!added) {
        m_lastRefusal = StoreRefusal::listBusy;
    }
    return added.value_or(false);
}

bool Store::addHoldingTurn(const QString& path, Changes& changes)
{
    // Added by another process meanwhile.
    if (std::any_of(m_projects.cbegin(), m_projects.cend(),
                    [&](const Project& project) { return project.path == path; })) {
        return true;
    }
    const ProjectFolders::Stored recorded = ProjectFolders::load(*m_services.preferences);
    const std::optional<Project> kept = keptProject(path, recorded.folders);
    Project project = kept.value_or(Project{});
    if (!kept) {
        project.id = QUuid::createUuid();
    }
    project.name = QFileInfo(path).fileName();
    project.path = path;
    // A kept name is listed already, so its text is never overwritten by the folder's file:
    // it may hold edits newer than the file.
    importProfiles(project);
    const bool keepsDefault = kept && kept->profiles.contains(u"default"_s);
    if (keepsDefault && !project.active && EnvFile::readText(EnvFile::envPath(path))) {
        project.active = u"default"_s;
    }
    m_projects.append(project);
    changes |= projectsChange | writeProjectList();
    // Texts that no listed project names would stay in the keyring for good; the kept ones
    // were there before and stay as they were.
    if (m_listWriteFailure) {
        m_projects.removeIf([&](const Project& stored) { return stored.id == project.id; });
        deleteProfileTexts(project, kept ? kept->profiles : QStringList());
        changes |= recomputeWarnings();
        return false;
    }
    recordFolders(recorded);
    ProfileStamps::touch(project.id, project.profiles);
    if (kept) {
        m_foundAgain = kept->profiles;
    }
    changes |= recomputeWarnings();
    return true;
}

std::optional<Project> Store::keptProject(const QString& path,
                                          const ProjectFolders::Folders& recorded)
{
    const QList<QUuid> ids = ProjectFolders::idsAt(recorded, path);
    if (ids.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QList<OrphanText>> orphans =
        OrphanTexts::find(*m_services.secrets, m_projects);
    if (!orphans) {
        return std::nullopt;
    }
    for (const QUuid& id : ids) {
        if (indexOfProject(id)) {
            continue;
        }
        Project project;
        project.id = id;
        for (const OrphanText& orphan : *orphans) {
            // A name with "/" is no name a profile can have; it stays an orphan to prune.
            if (orphan.projectId == id && !orphan.profile.contains(u'/')) {
                project.profiles.append(orphan.profile);
            }
        }
        if (project.profiles.isEmpty()) {
            continue;
        }
        std::sort(project.profiles.begin(), project.profiles.end(), DotEnv::precedesInKeyOrder);
        return project;
    }
    return std::nullopt;
}

void Store::recordFolders(const ProjectFolders::Stored& recorded)
{
    if (!recorded.replaceable) {
        return;
    }
    // Unknown when the keyring cannot be asked: then every earlier entry is kept.
    const std::optional<QList<OrphanText>> orphans =
        OrphanTexts::find(*m_services.secrets, m_projects);
    ProjectFolders::Folders folders;
    for (auto entry = recorded.folders.cbegin(); entry != recorded.folders.cend(); ++entry) {
        const bool hasTexts = !orphans || std::any_of(orphans->cbegin(), orphans->cend(),
                                                      [&](const OrphanText& text) {
                                                          return text.projectId == entry.key();
                                                      });
        if (hasTexts) {
            folders.insert(entry.key(), entry.value());
        }
    }
    for (const Project& project : std::as_const(m_projects)) {
        folders.insert(project.id, project.path);
    }
    if (folders != recorded.folders) {
        ProjectFolders::save(*m_services.preferences, folders);
    }
}

// Lists written by a version that kept no record, or by a process that was ended between the
// list's write and the record's, get their folders recorded at the next write.
void Store::recordNewFolders()
{
    const ProjectFolders::Stored recorded = ProjectFolders::load(*m_services.preferences);
    const bool known = std::all_of(m_projects.cbegin(), m_projects.cend(), [&](const Project& p) {
        return recorded.folders.value(p.id) == p.path;
    });
    if (!known) {
        recordFolders(recorded);
    }
}

void Store::deleteProfileTexts(const Project& project, const QStringList& spared)
{
    for (const QString& profile : project.profiles) {
        if (!spared.contains(profile)) {
            ProfileStorage::deleteProfileText(*m_services.secrets, project.id, profile);
        }
    }
}

// Puts back a project that an operation changed or removed before a save that failed.
void Store::restoreProject(const Project& project, qsizetype index)
{
    if (const std::optional<qsizetype> current = indexOfProject(project.id)) {
        m_projects[*current] = project;
        return;
    }
    m_projects.insert(std::clamp<qsizetype>(index, 0, m_projects.size()), project);
}

void Store::importProfiles(Project& project)
{
    QStringList names =
        QDir(project.path)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::NoSort);
    std::sort(names.begin(), names.end(), DotEnv::precedesInKeyOrder);
    for (const QString& fileName : names) {
        const std::optional<QString> profile = ProfileFiles::profileName(fileName);
        // ".env" and ".env.default" both map to "default": the first one imported stays.
        if (!profile || project.profiles.contains(*profile)) {
            continue;
        }
        // A link that leads out of the folder would copy some other place's text.
        const std::optional<QString> source = ProfileFiles::importPath(project.path, fileName);
        const std::optional<QString> text =
            source ? EnvFile::readText(*source) : std::optional<QString>();
        if (!text ||
            !ProfileStorage::keychainWrite(*m_services.secrets, *text,
                                           ProfileStorage::profileAccount(project.id, *profile))) {
            continue;
        }
        project.profiles.append(*profile);
        if (fileName == u".env"_s) {
            project.active = *profile;
        }
    }
}

QCoro::Task<bool> Store::confirm(QString reason)
{
    if (!m_services.passwordCheck) {
        co_return false;
    }
    const bool verified = co_await m_services.passwordCheck->confirm(std::move(reason));
    co_return verified;
}

template <typename Work>
auto Store::underTurn(Work work) -> std::optional<decltype(work(std::declval<Changes&>()))>
{
    Changes changes = noChange;
    std::optional<decltype(work(changes))> result;
    {
        const std::unique_ptr<PreferenceLock> turn = ProjectList::lock(*m_services.preferences);
        if (!turn) {
            qCDebug(storeLog, "the project list's turn could not be had; nothing was done");
            return std::nullopt;
        }
        qCDebug(storeLog, "holding the project list's turn");
        changes = readStoredList();
        result = work(changes);
    }
    announce(changes);
    return result;
}

QCoro::Task<bool> Store::removeProject(QUuid projectId)
{
    m_lastRefusal.reset();
    const std::optional<Project> asked = this->project(projectId);
    if (!asked) {
        m_lastRefusal = StoreRefusal::gone;
        co_return false;
    }
    const bool hasProtectedProfile =
        std::any_of(asked->profiles.cbegin(), asked->profiles.cend(),
                    [&](const QString& profile) { return asked->isProtected(profile); });
    if (hasProtectedProfile) {
        // The store may be gone when the answer comes: its window closed meanwhile.
        const QPointer<Store> self(this);
        // Awaited into a named value: co_await inside a condition trips up some compilers.
        const bool verified =
            co_await confirm(tr("remove %1 and its protected profiles").arg(asked->name));
        if (!self) {
            co_return false;
        }
        if (!verified) {
            m_lastRefusal = StoreRefusal::notVerified;
            co_return false;
        }
    }
    // Held from the read to the write: a profile another process adds meanwhile is either in
    // the list read here, and its text deleted, or finds the project gone and deletes its text
    // itself.
    const std::optional<bool> removed =
        underTurn([&](Changes& changes) { return removeHoldingTurn(*asked, changes); });
    if (!removed) {
        m_lastRefusal = StoreRefusal::listBusy;
    }
    co_return removed.value_or(false);
}

bool Store::removeHoldingTurn(const Project& asked, Changes& changes)
{
    const std::optional<Project> current = this->project(asked.id);
    // The user agreed to remove the protected profiles they were asked about, and no others.
    if (current && !asked.effectiveProtected().contains(current->effectiveProtected())) {
        m_lastRefusal = StoreRefusal::changedMeanwhile;
        return false;
    }
    // Every profile any side knows of: the stored list's, with those added since by another
    // process, and this store's.
    QStringList profiles = asked.profiles;
    if (current) {
        profiles += current->profiles;
    }
    profiles.removeDuplicates();
    if (m_services.secrets->state() != KeyringState::open) {
        changes |= noteKeyringState();
        m_lastRefusal = StoreRefusal::keyringClosed;
        return false;
    }
    // The list goes first: a list that still names the project after its texts went would
    // hold profiles that nothing can bring back. Removed by another process meanwhile, the
    // project is gone from the list already.
    const std::optional<qsizetype> index = indexOfProject(asked.id);
    if (index) {
        m_projects.removeAt(*index);
        changes |= projectsChange | writeProjectList();
        if (m_listWriteFailure) {
            restoreProject(*current, *index);
            m_lastRefusal = StoreRefusal::listUnwritable;
            return false;
        }
    }
    // A project is forgotten only when none of its texts is left behind in the keyring.
    bool deleted = true;
    for (qsizetype i = 0; deleted && i < profiles.size(); ++i) {
        deleted = ProfileStorage::deleteProfileText(*m_services.secrets, asked.id, profiles[i]);
    }
    if (!deleted) {
        changes |= noteKeyringState();
        m_lastRefusal = StoreRefusal::keyringRefused;
        if (index) {
            restoreProject(*current, *index);
            changes |= writeProjectList();
        }
    } else {
        // No text is left under the id, so no folder added again should look for any.
        recordFolders(ProjectFolders::load(*m_services.preferences));
        ProfileStamps::touch(asked.id, profiles);
    }
    changes |= recomputeWarnings();
    return deleted;
}

SwitchOutcome Store::switchProfile(const QString& profile, const QUuid& projectId, bool force)
{
    return switchProfile(profile, projectId, force ? EnvEdits::discard : EnvEdits::refuse,
                         envBasis(projectId));
}

// Everything is announced once the turn is given back: a slot that saves takes the turn again.
SwitchOutcome Store::switchProfile(const QString& profile, const QUuid& projectId, EnvEdits edits,
                                   const EnvBasis& seen)
{
    if (!indexOfProject(projectId)) {
        return SwitchOutcome::failed;
    }
    const SwitchOutcome outcome =
        underTurn([&](Changes& changes) {
            const std::optional<qsizetype> index = indexOfProject(projectId);
            return index ? switchHoldingTurn(profile, *index, edits, seen, changes)
                         : SwitchOutcome::failed;
        }).value_or(SwitchOutcome::listBusy);
    qCDebug(storeLog, "switch of project %s to %s: %s", qPrintable(projectId.toString()),
            qPrintable(escapeControls(profile)), switchOutcomeName(outcome));
    return outcome;
}

EnvBasis Store::envBasis(const QUuid& projectId) const
{
    const std::optional<Project> project = this->project(projectId);
    if (!project) {
        return {};
    }
    return {project->active, EnvFile::fingerprint(project->path)};
}

SwitchOutcome Store::switchHoldingTurn(const QString& profile, qsizetype index, EnvEdits edits,
                                       const EnvBasis& seen, Changes& changes)
{
    const Project stored = m_projects[index];
    // Bytes that no text can show go to no .env, and are refused before .env's edits are kept
    // for a switch that cannot happen.
    if (ProfileStorage::readProfile(*m_services.secrets, stored, profile).isNotText()) {
        return SwitchOutcome::failed;
    }
    const EnvFile::Snapshot env = EnvFile::snapshot(stored.path);
    const bool edited = env.text ? m_projectWarnings->envFileEdited(stored, env.text)
                                 : m_projectWarnings->envFileUnreadable(stored);
    if (edited) {
        if (edits == EnvEdits::refuse) {
            return SwitchOutcome::unsavedEdits;
        }
        if (EnvBasis{stored.active, env.fingerprint} != seen) {
            return SwitchOutcome::changedMeanwhile;
        }
        if (edits == EnvEdits::save && !keepEnvText(stored, env, changes)) {
            return SwitchOutcome::failed;
        }
    }
    const ProfileRead read = ProfileStorage::readProfile(*m_services.secrets, stored, profile);
    if (!read.text || !writeEnvFile(*read.text, stored)) {
        changes |= noteKeyringState(read.keyring);
        return SwitchOutcome::failed;
    }
    m_projects[index].active = profile;
    changes |= projectsChange | writeProjectList();
    // The list still names the former active profile: .env goes back to what it held.
    const bool listed = !m_listWriteFailure;
    if (!listed) {
        restoreProject(stored, index);
        if (env.text) {
            writeEnvFile(*env.text, stored);
        }
    }
    changes |= recomputeWarnings();
    return listed ? SwitchOutcome::switched : SwitchOutcome::failed;
}

bool Store::writeEnvFile(const QString& text, const Project& project)
{
    const EnvFile::WriteResult result = EnvFile::write(project.path, text);
    // Told with the operation's other news, once it is done.
    if (result.madePrivate) {
        m_envFilesMadePrivate.append(EnvFile::envPath(project.path));
    }
    return result.written;
}

bool Store::saveEnvEdits(const QUuid& projectId)
{
    if (!indexOfProject(projectId)) {
        return false;
    }
    // The active profile as stored now: the one another process switched to meanwhile is the
    // one whose text .env is being compared with.
    return underTurn([&](Changes& changes) {
               const std::optional<Project> project = this->project(projectId);
               return project && keepEnvText(*project, EnvFile::snapshot(project->path), changes);
           })
        .value_or(false);
}

bool Store::keepEnvText(const Project& project, const EnvFile::Snapshot& env, Changes& changes)
{
    if (!project.active || !env.text) {
        return false;
    }
    // Bytes that are not text are never replaced without the user knowing what they replace.
    if (ProfileStorage::readProfile(*m_services.secrets, project, *project.active).isNotText()) {
        return false;
    }
    if (!ProfileStorage::keychainWrite(
            *m_services.secrets, *env.text,
            ProfileStorage::profileAccount(project.id, *project.active))) {
        changes |= noteKeyringState();
        return false;
    }
    ProfileStamps::touch(project.id, {*project.active});
    ++m_revision;
    changes |= revisionChange | recomputeWarnings();
    return true;
}

bool Store::keepEnvAsProfile(const QString& profile, const QUuid& projectId,
                             const QByteArray& seenEnv)
{
    m_lastRefusal.reset();
    if (!ProfileNames::isWellFormed(profile)) {
        m_lastRefusal = StoreRefusal::invalidName;
        return false;
    }
    if (!indexOfProject(projectId)) {
        m_lastRefusal = StoreRefusal::gone;
        return false;
    }
    const std::optional<bool> kept = underTurn(
        [&](Changes& changes) { return keepEnvHoldingTurn(profile, projectId, seenEnv, changes); });
    if (!kept) {
        m_lastRefusal = StoreRefusal::listBusy;
    }
    return kept.value_or(false);
}

bool Store::keepEnvHoldingTurn(const QString& profile, const QUuid& projectId,
                               const QByteArray& seenEnv, Changes& changes)
{
    const std::optional<qsizetype> index = indexOfProject(projectId);
    if (!index) {
        m_lastRefusal = StoreRefusal::gone;
        return false;
    }
    const Project before = m_projects[*index];
    // Switched meanwhile, here or in a terminal: .env holds that profile's text, or edits of it
    // that are its to keep.
    if (before.active && before.profiles.contains(*before.active)) {
        m_lastRefusal = StoreRefusal::activeProfile;
        return false;
    }
    if (ProfileNames::clashingName(profile, before.profiles)) {
        m_lastRefusal = StoreRefusal::nameTaken;
        return false;
    }
    // The text kept is the one the user was asked about, read once, here.
    const EnvFile::Snapshot env = EnvFile::snapshot(before.path);
    if (!env.text || env.fingerprint != seenEnv) {
        m_lastRefusal = StoreRefusal::envChanged;
        return false;
    }
    if (!ProfileStorage::keychainWrite(*m_services.secrets, *env.text,
                                       ProfileStorage::profileAccount(projectId, profile))) {
        changes |= noteKeyringState();
        m_lastRefusal = m_keyringState == KeyringState::open ? StoreRefusal::keyringRefused
                                                             : StoreRefusal::keyringClosed;
        return false;
    }
    ++m_revision;
    changes |= revisionChange;
    Project& stored = m_projects[*index];
    stored.profiles.append(profile);
    stored.active = profile;
    changes |= projectsChange | writeProjectList();
    if (m_listWriteFailure) {
        // A text that no list names would stay in the keyring for good.
        restoreProject(before, *index);
        ProfileStorage::deleteProfileText(*m_services.secrets, projectId, profile);
        m_lastRefusal = StoreRefusal::listUnwritable;
        changes |= recomputeWarnings();
        return false;
    }
    changes |= recomputeWarnings();
    return true;
}

ProfileRead Store::readProfile(const QUuid& projectId, const QString& profile)
{
    const std::optional<Project> project = this->project(projectId);
    if (!project) {
        return {};
    }
    ProfileRead read = ProfileStorage::readProfile(*m_services.secrets, *project, profile);
    announce(noteKeyringState(read.keyring));
    return read;
}

// The text is stored under the list's turn: a removal or rename by another process either
// happened before, and is seen here, or waits until the text is listed.
bool Store::saveProfile(const QString& text, const QString& profile, const QUuid& projectId,
                        ActiveEnvFile envFile)
{
    m_lastRefusal.reset();
    if (!indexOfProject(projectId)) {
        return false;
    }
    const bool saved = underTurn([&](Changes& changes) {
                           return saveHoldingTurn(text, profile, projectId, envFile, changes);
                       }).value_or(false);
    qCDebug(storeLog, "save of %s in project %s %s", qPrintable(escapeControls(profile)),
            qPrintable(projectId.toString()), saved ? "succeeded" : "failed");
    return saved;
}

bool Store::saveHoldingTurn(const QString& text, const QString& profile, const QUuid& projectId,
                            ActiveEnvFile envFile, Changes& changes)
{
    // A project removed meanwhile gets nothing: its text would stay in the keyring for good.
    const std::optional<qsizetype> index = indexOfProject(projectId);
    if (!index) {
        return false;
    }
    // A new name checked before the turn: another process may have listed a twin of it since.
    if (!m_projects[*index].profiles.contains(profile) && !isValidProfileName(profile, projectId)) {
        m_lastRefusal = ProfileNames::isWellFormed(profile) ? StoreRefusal::nameTaken
                                                            : StoreRefusal::invalidName;
        return false;
    }
    if (!ProfileStorage::keychainWrite(*m_services.secrets, text,
                                       ProfileStorage::profileAccount(projectId, profile))) {
        changes |= noteKeyringState();
        return false;
    }
    ++m_revision;
    changes |= revisionChange;
    const Project before = m_projects[*index];
    // A failed write shows up as an "edited" warning after the refresh below.
    if (before.active == profile && envFile == ActiveEnvFile::rewrite) {
        writeEnvFile(text, before);
    }
    bool listed = true;
    if (!before.profiles.contains(profile)) {
        m_projects[*index].profiles.append(profile);
        changes |= projectsChange | writeProjectList();
        // A text that no list names would stay in the keyring for good.
        listed = !m_listWriteFailure;
        if (!listed) {
            restoreProject(before, *index);
            ProfileStorage::deleteProfileText(*m_services.secrets, projectId, profile);
        }
    }
    if (listed) {
        ProfileStamps::touch(projectId, {profile});
    }
    changes |= recomputeWarnings();
    return listed;
}

GuardedSave Store::saveProfileIf(const QString& text, const QString& profile,
                                 const QUuid& projectId, const SaveGuard& stillSame)
{
    const std::optional<GuardedSave> save = underTurn([&](Changes& changes) {
        GuardedSave save;
        save.project = project(projectId);
        if (!save.project || !save.project->profiles.contains(profile)) {
            return save;
        }
        save.stored = ProfileStorage::readProfile(*m_services.secrets, *save.project, profile);
        changes |= noteKeyringState(save.stored.keyring);
        const std::optional<ActiveEnvFile> envFile = stillSame(*save.project, save.stored);
        if (envFile) {
            save.result = saveHoldingTurn(text, profile, projectId, *envFile, changes)
                              ? GuardedSave::Result::saved
                              : GuardedSave::Result::failed;
        }
        return save;
    });
    return save.value_or(GuardedSave{GuardedSave::Result::listBusy, {}, {}});
}

QCoro::Task<bool> Store::authorizeProfile(QString profile, QUuid projectId, QString actionPhrase)
{
    const std::optional<Project> project = this->project(projectId);
    if (!project || !project->profiles.contains(profile)) {
        co_return false;
    }
    if (!project->isProtected(profile)) {
        co_return true;
    }
    QString reason = tr("%1 \u201C%2\u201D of %3").arg(actionPhrase, profile, project->name);
    const QPointer<Store> self(this);
    const bool verified = co_await confirm(std::move(reason));
    if (!self) {
        co_return false;
    }
    // The answer is about a profile that may have gone while the user was asked.
    const std::optional<Project> answered = this->project(projectId);
    const bool stillThere = answered && answered->profiles.contains(profile);
    const bool authorized = verified && stillThere;
    co_return authorized;
}

void Store::refreshWarnings()
{
    if (m_refreshRunning) {
        m_refreshAgain = true;
        return;
    }
    startWarningsRefresh();
}

// The worker gets a copy of the projects, so the store may change them while it computes.
void Store::startWarningsRefresh()
{
    watchProjectFolders();
    m_refreshRunning = true;
    m_refreshBasis = m_warningsBasis;
    SecretStore* secrets = m_services.secrets.get();
    const ProjectWarnings* projectWarnings = m_projectWarnings.get();
    m_refreshWatcher.setFuture(
        QtConcurrent::run(&m_warningsWorker, [secrets, projectWarnings, projects = m_projects] {
            const KeyringState keyring = secrets->state();
            return ComputedWarnings{projectWarnings->compute(projects, keyring), keyring};
        }));
}

void Store::finishWarningsRefresh()
{
    m_refreshRunning = false;
    // Warnings computed for projects that changed meanwhile are computed again, so that every
    // refresh asked for ends with warnings of the store as it is.
    const bool stale = m_refreshBasis != m_warningsBasis;
    Changes changes = noChange;
    if (!stale) {
        ComputedWarnings computed = m_refreshWatcher.result();
        m_warnings = std::move(computed.warnings);
        changes = warningsChange | noteKeyringState(computed.keyring);
    }
    if (stale || std::exchange(m_refreshAgain, false)) {
        startWarningsRefresh();
    }
    announce(changes);
}

QCoro::Task<bool> Store::unlockKeyring()
{
    // Started outside the co_await: see the presence prompt for the compiler fault this avoids.
    SecretStore* secrets = m_services.secrets.get();
    QFuture<bool> unlocking =
        QtConcurrent::run(&m_keyringWorker, [secrets] { return secrets->unlock(); });
    const QPointer<Store> self(this);
    const bool unlocked = co_await unlocking;
    if (!self) {
        co_return unlocked;
    }
    // What the locked keyring hid (edited, missing) can be computed now.
    announce(recomputeWarnings());
    co_return unlocked;
}

bool Store::envFileEdited(const Project& project) const
{
    // What cannot be read may hold anything: replacing it needs the user's answer as edits do.
    return m_projectWarnings->envFileUnreadable(project) ||
           m_projectWarnings->envFileEdited(project);
}

bool Store::envIgnoredByGit(const Project& project) const
{
    return m_projectWarnings->envIgnoredByGit(project);
}

bool Store::hasUnsavedEnvEdits(const QUuid& projectId) const
{
    const std::optional<Project> project = this->project(projectId);
    return project && envFileEdited(*project);
}

bool Store::canSaveEnvEdits(const QUuid& projectId) const
{
    const std::optional<Project> project = this->project(projectId);
    return project && project->active &&
           EnvFile::readText(EnvFile::envPath(project->path)).has_value();
}

QByteArray Store::envFileFingerprint(const QUuid& projectId) const
{
    const std::optional<Project> project = this->project(projectId);
    return project ? EnvFile::fingerprint(project->path) : QByteArray();
}

bool Store::isValidProfileName(const QString& name, const QUuid& projectId) const
{
    const std::optional<Project> project = this->project(projectId);
    return project && ProfileNames::isWellFormed(name) &&
           !ProfileNames::clashingName(name, project->profiles);
}

bool Store::renameProfile(const QString& oldName, const QString& newName, const QUuid& projectId)
{
    m_lastRefusal.reset();
    // Whether the names are listed is looked at under the turn only: this store's own view
    // may be older than the stored list.
    if (!ProfileNames::isWellFormed(newName)) {
        m_lastRefusal = StoreRefusal::invalidName;
        return false;
    }
    // Held until the old text is gone: a removal, a deletion or a rename in another process
    // comes wholly before or wholly after, so no text is left that no list names.
    const std::optional<bool> renamed = underTurn(
        [&](Changes& changes) { return renameHoldingTurn(oldName, newName, projectId, changes); });
    if (!renamed) {
        m_lastRefusal = StoreRefusal::listBusy;
    }
    return renamed.value_or(false);
}

bool Store::renameHoldingTurn(const QString& oldName, const QString& newName,
                              const QUuid& projectId, Changes& changes)
{
    const std::optional<qsizetype> index = indexOfProject(projectId);
    if (!index || !m_projects[*index].profiles.contains(oldName)) {
        m_lastRefusal = StoreRefusal::gone;
        return false;
    }
    if (ProfileNames::clashingName(newName, m_projects[*index].profiles, oldName)) {
        m_lastRefusal = StoreRefusal::nameTaken;
        return false;
    }
    SecretStore& secrets = *m_services.secrets;
    if (secrets.state() != KeyringState::open) {
        changes |= noteKeyringState();
        m_lastRefusal = StoreRefusal::keyringClosed;
        return false;
    }
    const Project before = m_projects[*index];
    const ProfileRead read = ProfileStorage::readProfile(secrets, before, oldName);
    changes |= noteKeyringState(read.keyring);
    const QString newAccount = ProfileStorage::profileAccount(projectId, newName);
    const QString service = QString::fromUtf16(ProfileStorage::profileService);
    // The stored bytes move as they are, text or not.
    if (!read.bytes || !secrets.write(service, newAccount, *read.bytes)) {
        changes |= noteKeyringState();
        m_lastRefusal = StoreRefusal::keyringRefused;
        return false;
    }

    Project& stored = m_projects[*index];
    stored.renameProtection(oldName, newName);
    std::replace(stored.profiles.begin(), stored.profiles.end(), oldName, newName);
    if (stored.active == oldName) {
        stored.active = newName;
    }
    // The list goes before the old text: until it is written, the new text is the one that no
    // list names, and it is the one taken back.
    changes |= projectsChange | writeProjectList();
    if (m_listWriteFailure) {
        restoreProject(before, *index);
        ProfileStorage::keychainDelete(secrets, newAccount, service);
        changes |= recomputeWarnings();
        m_lastRefusal = StoreRefusal::listUnwritable;
        return false;
    }
    if (!ProfileStorage::deleteProfileText(secrets, projectId, oldName)) {
        // Back to the old name, whose text is still there; should the list stay unwritable,
        // it names the new one, whose text is there as well.
        changes |= noteKeyringState();
        restoreProject(before, *index);
        changes |= writeProjectList();
        if (!m_listWriteFailure) {
            ProfileStorage::keychainDelete(secrets, newAccount, service);
        }
        changes |= recomputeWarnings();
        m_lastRefusal = StoreRefusal::keyringRefused;
        return false;
    }
    ProfileStamps::touch(projectId, {oldName, newName});
    changes |= recomputeWarnings();
    return true;
}

bool Store::deleteProfile(const QString& profile, const QUuid& projectId)
{
    const std::optional<qsizetype> index = indexOfProject(projectId);
    if (!index || !m_projects[*index].profiles.contains(profile)) {
        return false;
    }
    // The text goes under the same turn as the list's entry: a save of this profile in another
    // process either comes before, and its text is deleted here, or after, and finds the
    // profile unlisted.
    return underTurn(
               [&](Changes& changes) { return deleteHoldingTurn(profile, projectId, changes); })
        .value_or(false);
}

bool Store::deleteHoldingTurn(const QString& profile, const QUuid& projectId, Changes& changes)
{
    if (m_services.secrets->state() != KeyringState::open) {
        changes |= noteKeyringState();
        return false;
    }
    // Deleted or renamed by another process meanwhile: there is no entry to take out, and its
    // text goes all the same.
    const std::optional<qsizetype> index = indexOfProject(projectId);
    const bool listed = index && m_projects[*index].profiles.contains(profile);
    const std::optional<Project> before = listed ? std::optional(m_projects[*index]) : std::nullopt;
    if (listed) {
        Project& stored = m_projects[*index];
        stored.forgetProtection(profile);
        stored.profiles.removeAll(profile);
        if (stored.active == profile) {
            stored.active.reset();
        }
        // The list goes first: one that still names the profile after its text went would hold
        // a profile that nothing can bring back.
        changes |= projectsChange | writeProjectList();
        if (m_listWriteFailure) {
            restoreProject(*before, *index);
            changes |= recomputeWarnings();
            return false;
        }
    }
    const bool deleted = ProfileStorage::deleteProfileText(*m_services.secrets, projectId, profile);
    if (!deleted) {
        changes |= noteKeyringState();
        if (before) {
            restoreProject(*before, *index);
            changes |= writeProjectList();
        }
    }
    if (deleted) {
        ProfileStamps::touch(projectId, {profile});
    }
    changes |= recomputeWarnings();
    return deleted;
}

bool Store::deleteProfileIf(const QString& profile, const QUuid& projectId,
                            const std::function<bool(const ProfileRead& stored)>& stillSame)
{
    return underTurn([&](Changes& changes) {
               const std::optional<qsizetype> index = indexOfProject(projectId);
               if (!index || !m_projects[*index].profiles.contains(profile)) {
                   return false;
               }
               const ProfileRead stored =
                   ProfileStorage::readProfile(*m_services.secrets, m_projects[*index], profile);
               changes |= noteKeyringState(stored.keyring);
               return stillSame(stored) && deleteHoldingTurn(profile, projectId, changes);
           })
        .value_or(false);
}

bool Store::setProtected(bool on, const QString& profile, const QUuid& projectId)
{
    // The set is made from the stored list as it is under the turn: a rename or a new profile
    // another process stored just now is kept.
    return underTurn([&](Changes& changes) {
               const std::optional<qsizetype> index = indexOfProject(projectId);
               if (!index || !m_projects[*index].profiles.contains(profile)) {
                   return false;
               }
               const Project before = m_projects[*index];
               Project& stored = m_projects[*index];
               stored.chooseProtection(profile, on);
               changes |= projectsChange | writeProjectList();
               const bool written = !m_listWriteFailure;
               if (!written) {
                   restoreProject(before, *index);
               } else {
                   ProfileStamps::touch(projectId, {profile});
               }
               return written;
           })
        .value_or(false);
}

void Store::setLaunchAtLogin(bool on)
{
    LoginItem& loginItem = *m_services.loginItem;
    if (on) {
        loginItem.registerItem();
    } else {
        loginItem.unregisterItem();
    }
    if (loginItem.status() == LoginItem::Status::requiresApproval) {
        loginItem.openApprovalSettings();
    }
    const bool enabled = loginItem.status() == LoginItem::Status::enabled;
    if (m_launchAtLogin == enabled) {
        return;
    }
    m_launchAtLogin = enabled;
    announce(launchAtLoginChange);
}

// The turn is held from the read to the write, and only for that: another writer waits rather
// than write over a change it has not read. Without the turn (a writer stuck holding it) the
// list is written all the same, as a store that kept the change to itself would lose it when
// its process ends. What this store changed stays a change against the basis until it is
// written, so a save that could not write is made good by the next one.
Store::Changes Store::saveProjectList()
{
    const std::unique_ptr<PreferenceLock> turn = ProjectList::lock(*m_services.preferences);
    return writeProjectList();
}

Store::Changes Store::writeProjectList()
{
    PreferenceStore& preferences = *m_services.preferences;
    // Nothing stored under the own identifier: nobody else wrote, the basis is still current.
    PersistedProjects stored = loadOwnProjects(preferences).value_or(m_listBasis);
    PersistedProjects merged = ProjectListMerge::merged(
        m_listBasis, PersistedProjects{m_projects, m_unknownMembers, {}}, stored);
    // A list that could not be read whole is never rewritten: whatever could not be read would
    // be gone from it. The copy is for the user who mends it.
    if (stored.damage) {
        qCDebug(storeLog, "the stored project list is damaged; it is kept as it is");
        stored.damage->keptCopy = ProjectList::keepUnreadableCopy(preferences).value_or(QString());
        m_listWriteFailure = ProjectListWriteFailure{stored.damage};
    } else if (saveProjects(preferences, merged.projects, merged.unknownMembers)) {
        m_listWriteFailure.reset();
        m_listBasis = merged;
        const Changes adopted = adopt(std::move(merged));
        recordNewFolders();
        return adopted;
    } else {
        qCDebug(storeLog, "the project list could not be written");
        m_listWriteFailure = ProjectListWriteFailure{};
    }
    stored.damage.reset();
    m_listBasis = std::move(stored);
    return adopt(std::move(merged));
}

// Changes of this store's own writes are found to be none: its basis is what it wrote.
void Store::takeInStoredList()
{
    announce(readStoredList());
}

Store::Changes Store::readStoredList()
{
    std::optional<PersistedProjects> stored = loadOwnProjects(*m_services.preferences);
    if (!stored || (stored->projects == m_listBasis.projects &&
                    stored->unknownMembers == m_listBasis.unknownMembers && !stored->damage)) {
        return noChange;
    }
    PersistedProjects merged = ProjectListMerge::merged(
        m_listBasis, PersistedProjects{m_projects, m_unknownMembers, {}}, *stored);
    stored->damage.reset();
    m_listBasis = std::move(*stored);
    return adopt(std::move(merged));
}

Store::Changes Store::adopt(PersistedProjects merged)
{
    m_unknownMembers = std::move(merged.unknownMembers);
    if (merged.projects == m_projects) {
        return noChange;
    }
    m_projects = std::move(merged.projects);
    return projectsChange | recomputeWarnings();
}

// Also re-points the watcher: a folder that was missing (a disk mounted later) is watched from
// the first refresh that finds it.
Store::Changes Store::recomputeWarnings()
{
    watchProjectFolders();
    const KeyringState keyring = m_services.secrets->state();
    if (!m_services.computesWarnings) {
        return noteKeyringState(keyring);
    }
    m_warnings = m_projectWarnings->compute(m_projects, keyring);
    ++m_warningsBasis;
    return warningsChange | noteKeyringState(keyring);
}

Store::Changes Store::noteKeyringState(KeyringState state)
{
    if (m_keyringState == state) {
        return noChange;
    }
    m_keyringState = state;
    ++m_warningsBasis;
    return keyringStateChange;
}

Store::Changes Store::noteKeyringState()
{
    return noteKeyringState(m_services.secrets->state());
}

// Observers may call the store from any of these signals; nothing of the operation that
// announces is used after the first one.
void Store::announce(Changes changes)
{
    if (changes & revisionChange) {
        Q_EMIT revisionChanged();
    }
    if (changes & projectsChange) {
        Q_EMIT projectsChanged();
    }
    if (changes & keyringStateChange) {
        Q_EMIT keyringStateChanged();
    }
    if (changes & warningsChange) {
        Q_EMIT warningsChanged();
    }
    if (changes & launchAtLoginChange) {
        Q_EMIT launchAtLoginChanged();
    }
    for (const QString& envPath : std::exchange(m_envFilesMadePrivate, {})) {
        Q_EMIT envFileMadePrivate(envPath);
    }
}

void Store::watchProjectFolders()
{
    if (!m_services.watcher) {
        return;
    }
    QStringList folders;
    for (const Project& project : m_projects) {
        folders.append(project.path);
    }
    m_services.watcher->watch(folders);
}

TrashedProfileFiles Store::trashProfileFiles(const QUuid& projectId,
                                             const QList<ProfileFileOnDisk>& asked)
{
    const std::optional<TrashedProfileFiles> trashed =
        underTurn([&](Changes& changes) -> TrashedProfileFiles {
            const std::optional<Project> project = this->project(projectId);
            if (!project) {
                return {TrashedProfileFiles::Result::gone, {}, {}, {}};
            }
            const QList<ProfileFileOnDisk> current =
                ProfileFiles::filesOnDisk(*project, [&](const QString& profile) {
                    return ProfileStorage::readProfile(*m_services.secrets, *project, profile);
                });
            TrashedProfileFiles result;
            for (const ProfileFileOnDisk& file : asked) {
                if (!current.contains(file)) {
                    result.changed.append(file.fileName);
                    continue;
                }
                const Trash::Result moved =
                    m_services.trash
                        ? m_services.trash->moveToTrash(project->path + u'/' + file.fileName)
                        : Trash::Result{false, tr("no trash is available")};
                if (moved.moved) {
                    result.moved.append(file.fileName);
                } else {
                    result.failed.append({file.fileName, moved.reason});
                }
            }
            changes |= recomputeWarnings();
            return result;
        });
    return trashed.value_or(TrashedProfileFiles{TrashedProfileFiles::Result::listBusy, {}, {}, {}});
}
