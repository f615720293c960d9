#pragma once

#include "EnvEdits.h"
#include "EnvFile.h"
#include "FileWatcher.h"
#include "KeyringState.h"
#include "KeyringWatcher.h"
#include "LoginItem.h"
#include "PasswordCheckRunner.h"
#include "PreferenceStore.h"
#include "ProfileFileOnDisk.h"
#include "ProfileStorage.h"
#include "Project.h"
#include "ProjectFolders.h"
#include "ProjectList.h"
#include "SecretStore.h"
#include "StoreRefusal.h"
#include "SwitchOutcome.h"
#include "Trash.h"
#include "TrashedProfileFiles.h"
#include "Warnings.h"

#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ProjectWarnings;

// What saving the active profile does with .env.
enum class ActiveEnvFile
{
    rewrite, // .env follows the saved text
    keep,    // .env keeps what it holds, edits made outside included
};

// What saveProfileIf found when it looked, under the project list's turn: the project and the
// profile's text as they were stored then.
struct GuardedSave
{
    enum class Result
    {
        saved,
        refused,  // the project or the profile is gone, or the guard said no
        failed,   // the keyring did not store the text
        listBusy, // the list's turn could not be had; nothing was read or stored
    };
    Result result = Result::refused;
    std::optional<Project> project;
    ProfileRead stored;
};

// Whether what is stored now is still what the caller started from, and if so what becomes of
// .env; none refuses the save.
using SaveGuard =
    std::function<std::optional<ActiveEnvFile>(const Project& stored, const ProfileRead& text)>;

// The system services the store works with, handed over at construction.
struct StoreServices
{
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<SecretStore> secrets;
    // None: nothing is watched, as for a command that ends before any file could change.
    std::unique_ptr<FileWatcher> watcher;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<PasswordCheckRunner> passwordCheck;
    // None: the keyring's state is looked at again only when an operation or a refresh runs.
    std::unique_ptr<KeyringWatcher> keyringWatcher;
    // Reports changes of the stored project list (it is watched already). None: what other
    // processes write is taken in at this store's next save only, as a terminal command needs.
    std::unique_ptr<FileWatcher> listWatcher;
    // None: no file can be moved to the trash, and each one asked about says so.
    std::unique_ptr<Trash> trash;
    QString gitProgram = QStringLiteral("/usr/bin/git");
    // False for a store that nobody shows, such as a terminal command's: warnings are never
    // computed, and the keyring's state is still followed.
    bool computesWarnings = true;
};

// The application's one model object. It is the application's only writer of the project list,
// of profile texts and of the projects' .env files; views read its properties and call its
// operations. Main thread only. Terminal commands run stores of their own in other processes:
// each save reads the stored list again and merges (see ProjectListMerge), and changes that
// another process stored are taken in when the list watcher reports them, and announced as
// the store's own are.
//
// Every operation makes all of its changes (list, keyring, .env, saved list, warnings) before
// it emits, and touches nothing after: a slot may call the store again and finds it consistent.
// No synchronous operation asks to unlock the keyring; while it is locked they fail, and
// `unlockKeyring` asks the user without blocking the event loop.
class Store : public QObject
{
    Q_OBJECT

public:
    Store(QList<Project> projects, StoreServices services, QObject* parent = nullptr);
    // From the stored list: its unknown members are written back with their entries, and a
    // list that could not be read whole is copied aside before anything is written.
    // (The services first, so that a list written as {} still names the constructor above.)
    Store(StoreServices services, PersistedProjects persisted, QObject* parent = nullptr);
    ~Store() override;

    const QList<Project>& projects() const { return m_projects; }
    const QHash<QUuid, Warnings>& warnings() const { return m_warnings; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    int revision() const { return m_revision; }
    // As last seen by a refresh or an operation that needed the keyring.
    KeyringState keyringState() const { return m_keyringState; }
    bool hasWarnings() const;
    // Set for the whole run when the list read at start could not be read whole. A list that
    // cannot be read whole is never rewritten, since that would lose what could not be read.
    const std::optional<ProjectListDamage>& projectListDamage() const
    {
        return m_projectListDamage;
    }
    // Why the last save of the list wrote nothing; none when it was written. An operation that
    // answers false after a failed save has undone its change, keyring items included.
    const std::optional<ProjectListWriteFailure>& projectListWriteFailure() const
    {
        return m_listWriteFailure;
    }

    // Why the last renameProfile, removeProject, addProject, saveProfile or keepEnvAsProfile
    // that answered false
    // changed nothing, where it knows.
    const std::optional<StoreRefusal>& lastRefusal() const { return m_lastRefusal; }

    // The stored project of that id, as it is now.
    std::optional<Project> project(const QUuid& projectId) const;
    // The listed project of the folder, named as addProject takes it; none when there is none.
    std::optional<Project> projectAt(const QString& folder) const;

    // Every operation names a project by its id and looks it up when it runs: an operation
    // that was asked for before a question was answered acts on the project as it is now.

    // Projects and switching
    // An absolute path or a file URL. A folder that was a project before, whose profile texts
    // are still in the keyring under the id it had while no listed project has that id, gets
    // that id back with those profiles; a kept text wins over the folder's file of the same
    // name. False when the folder could not be added: the list's turn could not be had or the
    // list could not be written, and nothing of it is left in the keyring that was not there.
    bool addProject(const QString& folder);
    // The profiles the last addProject found kept in the keyring and listed again.
    const QStringList& foundAgainProfiles() const { return m_foundAgain; }
    // Deletes the texts of every profile the project has in the stored list at that moment,
    // also those another process added. False when the user declined, the keyring refused to
    // delete, the list's turn could not be had, or a profile the user was not asked about
    // became protected meanwhile; the project is still listed then.
    QCoro::Task<bool> removeProject(QUuid projectId);
    // Force discards what .env holds; without it edits are refused. The edits are those of the
    // moment of the call.
    SwitchOutcome switchProfile(const QString& profile, const QUuid& projectId, bool force);
    // Another process may switch or write between the caller's look and the write. So the turn
    // at the project list is held from the check to the last write, and the check reads again
    // the stored active profile, .env's bytes and the stored texts: edits are saved or discarded
    // only when .env and the active profile are still as `seen`, and when .env holds no edits
    // any more the switch goes on as a plain one.
    SwitchOutcome switchProfile(const QString& profile, const QUuid& projectId, EnvEdits edits,
                                const EnvBasis& seen);
    // What a switch would be checked against, as this store sees it now.
    EnvBasis envBasis(const QUuid& projectId) const;
    // Keeps .env's text as the active profile's, the active profile as stored now; false when
    // there was nothing to keep or it could not be stored.
    bool saveEnvEdits(const QUuid& projectId);
    // Keeps what .env holds as a new profile of that name, made active, when no listed profile
    // is active and .env is still as `seenEnv` (envFileFingerprint) was when the user was
    // asked. False, with lastRefusal saying why, changes nothing.
    bool keepEnvAsProfile(const QString& profile, const QUuid& projectId,
                          const QByteArray& seenEnv);
    ProfileRead readProfile(const QUuid& projectId, const QString& profile);
    // Stores the text and lists the profile under the list's turn. False when the project was
    // removed by another process meanwhile, the turn could not be had, the keyring refused or
    // the list could not be written; no text is left then that no list names.
    bool saveProfile(const QString& text, const QString& profile, const QUuid& projectId,
                     ActiveEnvFile envFile = ActiveEnvFile::rewrite);
    // Stores the text over a profile that is still listed, only when `stillSame` accepts what
    // another process may have made of it since the caller read it; read again with the
    // stored list under the list's turn, which is held until the text is stored.
    GuardedSave saveProfileIf(const QString& text, const QString& profile, const QUuid& projectId,
                              const SaveGuard& stillSame);
    // False when the user declined, or the project or the profile is gone by the time the
    // user has answered.
    QCoro::Task<bool> authorizeProfile(QString profile, QUuid projectId, QString actionPhrase);
    // Puts the reason to the user's presence check; true only when the user was verified.
    QCoro::Task<bool> confirm(QString reason);
    // Starts computing every project's warnings away from the main thread and returns at once;
    // until they are in, `warnings` holds the last known ones. warningsChanged follows with
    // fresh warnings. A refresh asked for while one runs is done once more after it.
    void refreshWarnings();
    // A refresh was asked for and its warnings are not announced yet.
    bool isRefreshingWarnings() const { return m_refreshRunning; }
    // Asks the user, through the desktop's prompt, to unlock the keyring; true when it is open.
    QCoro::Task<bool> unlockKeyring();

    // Profile maintenance
    bool isValidProfileName(const QString& name, const QUuid& projectId) const;
    // Checks again under the list's turn, with the stored list taken in, that the profile is
    // still listed under the old name and the new one is still free; the turn is held until
    // the old text is gone. False, with lastRefusal saying why, leaves the list and the
    // keyring as they were.
    bool renameProfile(const QString& oldName, const QString& newName, const QUuid& projectId);
    // False when the keyring refused to delete the text; nothing changed then.
    bool deleteProfile(const QString& profile, const QUuid& projectId);
    // Deletes the profile only when `stillSame` accepts it as it is stored now, read with the
    // stored list under the list's turn, which is held until the list is written: a question
    // answered while another process renamed the profile, or gave its name to another one,
    // deletes nothing. False when refused or the keyring refused to delete.
    bool deleteProfileIf(const QString& profile, const QUuid& projectId,
                         const std::function<bool(const ProfileRead& stored)>& stillSame);
    // Changes the stored list as it is under the list's turn. False when the profile is no
    // longer listed, the turn could not be had or the list could not be written; nothing
    // changed then.
    bool setProtected(bool on, const QString& profile, const QUuid& projectId);
    void setLaunchAtLogin(bool on);

    // .env holds text that is not the active profile's, or something that cannot be read as
    // text: replacing it would lose what no profile has.
    bool envFileEdited(const Project& project) const;
    bool envIgnoredByGit(const Project& project) const;
    // .env holds what no profile has, and replacing it would lose that: what switchProfile
    // answers `unsavedEdits` for.
    bool hasUnsavedEnvEdits(const QUuid& projectId) const;
    // .env can be read as text and there is an active profile to keep it in.
    bool canSaveEnvEdits(const QUuid& projectId) const;
    // Changes whenever .env's content, or what stands at its path, changes; for telling whether
    // the file a question was about is still the same.
    QByteArray envFileFingerprint(const QUuid& projectId) const;

    // Moves the project's profile files that the user was asked about to the desktop's trash,
    // each only when it is still, under the project list's turn, what the user was asked about:
    // the same name, link or file, and bytes, and the same likeness to the stored text. Only
    // copies are removed, so a protected profile asks for no password; .env is never one.
    TrashedProfileFiles trashProfileFiles(const QUuid& projectId,
                                          const QList<ProfileFileOnDisk>& asked);

Q_SIGNALS:
    void projectsChanged();
    void warningsChanged();
    void launchAtLoginChanged();
    void revisionChanged();
    void keyringStateChanged();
    // A .env that others could read was written as its owner's alone; sent, as the other
    // signals are, once the operation that wrote it is done.
    void envFileMadePrivate(const QString& envPath);

private:
    // What an operation changed, so that it can tell observers once it is done.
    using Changes = unsigned;
    enum Change : Changes
    {
        noChange = 0,
        projectsChange = 1u << 0,
        warningsChange = 1u << 1,
        launchAtLoginChange = 1u << 2,
        revisionChange = 1u << 3,
        keyringStateChange = 1u << 4,
    };

    // What a refresh found, and the keyring's state it found it in.
    struct ComputedWarnings
    {
        QHash<QUuid, Warnings> warnings;
        KeyringState keyring = KeyringState::open;
    };

    std::optional<qsizetype> indexOfProject(const QUuid& id) const;
    void importProfiles(Project& project);
    // addProject's steps once the list's turn is held and the stored list taken in.
    bool addHoldingTurn(const QString& path, Changes& changes);
    // The id the folder had and the profiles still kept under it, when the record names an id
    // for this path that no listed project has and the keyring holds texts of it; the list's
    // turn is held.
    std::optional<Project> keptProject(const QString& path,
                                       const ProjectFolders::Folders& recorded);
    // Records the folder of every listed project, and keeps those recorded before whose ids
    // still have texts in the keyring; the list's turn is held.
    void recordFolders(const ProjectFolders::Stored& recorded);
    // recordFolders, when a listed project's folder is not recorded yet.
    void recordNewFolders();
    bool writeEnvFile(const QString& text, const Project& project);
    // The steps of a switch once the list's turn is held and the stored list taken in.
    SwitchOutcome switchHoldingTurn(const QString& profile, qsizetype index, EnvEdits edits,
                                    const EnvBasis& seen, Changes& changes);
    // removeProject's steps once the list's turn is held and the stored list taken in.
    bool removeHoldingTurn(const Project& asked, Changes& changes);
    // renameProfile's steps, likewise.
    bool renameHoldingTurn(const QString& oldName, const QString& newName, const QUuid& projectId,
                           Changes& changes);
    // deleteProfile's steps, likewise.
    bool deleteHoldingTurn(const QString& profile, const QUuid& projectId, Changes& changes);
    // saveProfile's steps once the list's turn is held and the stored list taken in.
    bool saveHoldingTurn(const QString& text, const QString& profile, const QUuid& projectId,
                         ActiveEnvFile envFile, Changes& changes);
    // keepEnvAsProfile's steps once the list's turn is held and the stored list taken in.
    bool keepEnvHoldingTurn(const QString& profile, const QUuid& projectId,
                            const QByteArray& seenEnv, Changes& changes);
    // Stores the text of .env as the project's active profile's; the list's turn is held.
    bool keepEnvText(const Project& project, const EnvFile::Snapshot& env, Changes& changes);

    // The steps that change state without telling anyone; `announce` tells, last.
    Changes saveProjectList();
    // saveProjectList's write, for a caller that holds the list's turn already.
    Changes writeProjectList();
    // Runs `work` under the project list's turn, once the stored list is taken in, and tells
    // observers what both changed only after the turn is given back: a slot that writes takes
    // the turn again. None when the turn could not be had; nothing was done then.
    template <typename Work>
    auto underTurn(Work work) -> std::optional<decltype(work(std::declval<Changes&>()))>;
    void restoreProject(const Project& project, qsizetype index);
    // Every text of the project's profiles but those of the spared ones.
    void deleteProfileTexts(const Project& project, const QStringList& spared);
    void takeInStoredList();
    // takeInStoredList without telling anyone, for an operation that announces at its end.
    Changes readStoredList();
    Changes adopt(PersistedProjects merged);
    Changes recomputeWarnings();
    void startWarningsRefresh();
    void finishWarningsRefresh();
    Changes noteKeyringState(KeyringState state);
    Changes noteKeyringState();
    void announce(Changes changes);
    void watchProjectFolders();

    QList<Project> m_projects;
    ProjectList::UnknownMembers m_unknownMembers;
    // The list as this store last read or wrote it: what it changed since is what it merges.
    PersistedProjects m_listBasis;
    std::optional<ProjectListDamage> m_projectListDamage;
    std::optional<ProjectListWriteFailure> m_listWriteFailure;
    std::optional<StoreRefusal> m_lastRefusal;
    // The .env files written as their owner's alone since the last announcement.
    QStringList m_envFilesMadePrivate;
    QStringList m_foundAgain;
    QHash<QUuid, Warnings> m_warnings;
    bool m_launchAtLogin = false;
    int m_revision = 0;
    KeyringState m_keyringState = KeyringState::open;
    StoreServices m_services;
    std::unique_ptr<ProjectWarnings> m_projectWarnings;
    // Counts the changes a refresh under way cannot know of: the projects and their warnings as
    // recomputed by an operation, and the keyring's state. A refresh that started before the
    // last one is not announced but runs again.
    quint64 m_warningsBasis = 0;
    quint64 m_refreshBasis = 0; // m_warningsBasis when the refresh under way started
    bool m_refreshRunning = false;
    bool m_refreshAgain = false;
    // Computes refreshes one at a time. Its own thread, not the keyring worker's: the unlock
    // prompt may hold that one for as long as the user likes. Declared after what a refresh
    // uses, so that a store that goes waits for the refresh under way before those go.
    QThreadPool m_warningsWorker;
    // Gone with the store, so that no result is delivered to a store that is gone.
    QFutureWatcher<ComputedWarnings> m_refreshWatcher;
    // Runs the unlock prompt; declared last so that it is waited for before the services go.
    QThreadPool m_keyringWorker;
};
