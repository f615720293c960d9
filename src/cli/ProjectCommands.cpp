#include "ProjectCommands.h"

#include "CommandArguments.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandSession.h"
#include "CommandStart.h"
#include "CommandUsage.h"
#include "ControlEscapes.h"
#include "DeferredTermination.h"
#include "DesktopModuleLoader.h"
#include "DesktopServices.h"
#include "Disagreements.h"
#include "DotEnv.h"
#include "EnvFile.h"
#include "PlatformWords.h"
#include "ProfileFiles.h"
#include "ProjectList.h"
#include "ProjectLookup.h"
#include "ProjectWarnings.h"
#include "PruneCommand.h"
#include "TerminalQuestion.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFileInfo>
#include <future>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString profileCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" profile"_s : u" profiles"_s);
}

// Where a folder typed on the command line is, as the store keeps it: absolute, no "." or "..",
// symbolic links left as typed.
QString absoluteFolder(const QString& typed)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(typed));
}

// The root and the home folder hold every project and everything else: as one project, every
// .env below them would seem to be its own, and a typo such as "$DIR/" with DIR unset adds it.
std::optional<QString> tooWideFolderMessage(const QString& folder)
{
    const QString resolved = resolvedPath(folder);
    if (resolved == u"/"_s) {
        return u"quorvel add: / is the whole file system, not a project folder; nothing was "_s
               u"added."_s;
    }
    if (resolved == resolvedPath(QDir::homePath())) {
        return u"quorvel add: "_s + escapeControls(folder) +
               u" is your home folder, not a project folder; nothing was added."_s;
    }
    return std::nullopt;
}

std::optional<Project> projectAt(const QString& folder, const QList<Project>& projects)
{
    const std::optional<Project> containing = containingProject(folder, projects);
    if (containing && resolvedPath(containing->path) == resolvedPath(folder)) {
        return containing;
    }
    return std::nullopt;
}

std::optional<Project> projectWithPath(const QString& path, const QList<Project>& projects)
{
    for (const Project& project : projects) {
        if (project.path == path) {
            return project;
        }
    }
    return std::nullopt;
}

// The profiles a folder added again had kept in the keyring, in one line; none when there
// were none.
std::optional<QString> foundAgainLine(const QStringList& profiles)
{
    if (profiles.isEmpty()) {
        return std::nullopt;
    }
    QStringList names;
    for (const QString& profile : profiles) {
        names.append(escapeControls(profile));
    }
    return u"Found "_s + profileCount(profiles.size()) + u" kept in the keyring: "_s +
           names.join(u", "_s) + u"."_s;
}

// The files of the folder that would have been profiles but were not imported, each with why.
QStringList leftOutLines(const Project& project)
{
    QStringList lines;
    for (const ProfileFiles::LeftOutFile& file : ProfileFiles::leftOutFiles(project)) {
        lines.append(u"Left out "_s + escapeControls(file.fileName) + u": "_s +
                     ProfileFiles::leftOutReason(file.why));
    }
    return lines;
}

QString profileFileCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" profile file"_s : u" profile files"_s);
}

// The files by name, each that is no copy of its profile's stored text said to be so.
QString fileNames(const QList<ProfileFileOnDisk>& files)
{
    QStringList names;
    for (const ProfileFileOnDisk& file : files) {
        names.append(escapeControls(file.fileName) + (file.text == ProfileFileOnDisk::Text::differs
                                                          ? u" (not the same as the stored text)"_s
                                                          : QString()));
    }
    return names.join(u", "_s);
}

QString filesOnDiskLine(const QList<ProfileFileOnDisk>& files)
{
    return profileFileCount(files.size()) + u" still on disk: "_s + fileNames(files);
}

// The project's profile files beside it, compared with the texts the store reads.
QList<ProfileFileOnDisk> profileFilesOf(Store& store, const Project& project)
{
    return ProfileFiles::filesOnDisk(
        project, [&](const QString& profile) { return store.readProfile(project.id, profile); });
}

// Tells, file by file, what the store did with the files asked about; 0 when every one went.
int moveToTrash(CommandSession& session, const Project& project,
                const QList<ProfileFileOnDisk>& files)
{
    const TrashedProfileFiles trashed = session.store().trashProfileFiles(project.id, files);
    if (trashed.result == TrashedProfileFiles::Result::gone) {
        return fail(u"Nothing was moved: "_s + escapeControls(project.name) +
                    u" is no longer a project."_s);
    }
    if (trashed.result == TrashedProfileFiles::Result::listBusy) {
        return fail(u"Another Quorvel process kept the project list busy; nothing was moved."_s);
    }
    for (const QString& fileName : trashed.moved) {
        printLine(u"Moved "_s + escapeControls(fileName) + u" to the Trash."_s);
    }
    for (const QString& fileName : trashed.changed) {
        printError(escapeControls(fileName) +
                   u" changed since it was looked at; it stays where it is."_s);
    }
    for (const auto& [fileName, reason] : trashed.failed) {
        printError(u"Couldn't move "_s + escapeControls(fileName) + u" to the Trash ("_s +
                   escapeControls(reason) + u"); it stays where it is."_s);
    }
    return trashed.changed.isEmpty() && trashed.failed.isEmpty() ? 0 : 1;
}

// After an import: the texts are in the keyring, and the files they came from are offered to
// the trash, asked about on a terminal only.
int offerTrash(CommandSession& session, const Project& project)
{
    const QList<ProfileFileOnDisk> files = profileFilesOf(session.store(), project);
    if (files.isEmpty()) {
        return 0;
    }
    printLine(u"The keyring holds the texts now; "_s + filesOnDiskLine(files) + u"."_s);
    const std::optional<bool> agreed =
        ::isatty(STDIN_FILENO)
            ? askOnTerminal(u"Move "_s + (files.size() == 1 ? u"it"_s : u"them"_s) +
                            u" to the Trash? .env stays."_s)
            : std::nullopt;
    if (!agreed || !*agreed) {
        printLine(u"To move "_s + (files.size() == 1 ? u"it"_s : u"them"_s) +
                  u" to the Trash later, run \u201Cquorvel trash\u201D in "_s +
                  escapeControls(project.path) + u"; .env stays."_s);
        return 0;
    }
    return moveToTrash(session, project, files);
}

// A folder at .env is no edit a switch could lose, and no switch can replace it either.
bool envIsFolder(const QString& folder)
{
    const QFileInfo env(EnvFile::envPath(folder));
    return env.isDir() && !env.isSymLink();
}

QStringList warningLines(const Project& project, const Warnings& warnings)
{
    QStringList lines;
    const std::optional<QString> unreadable = envReadProblem(project.path);
    if (unreadable) {
        lines.append(u"Can't read .env: "_s + *unreadable);
    } else if (warnings.unreadable) {
        lines.append(u"Can't read .env"_s);
    } else if (warnings.envNotKept) {
        lines.append(u".env holds text no profile has; quorvel new <name> --from-env keeps it"_s);
    } else if (warnings.edited) {
        lines.append(u"Edited outside Quorvel"_s);
    }
    if (!warnings.missing.isEmpty()) {
        QStringList keys;
        for (const QString& key : warnings.missing) {
            keys.append(escapeControls(key));
        }
        lines.append(u"Missing "_s + keys.join(u", "_s));
    }
    if (warnings.tracked) {
        lines.append(u".env is tracked by git"_s);
    } else if (warnings.notIgnored) {
        lines.append(u".env isn't in .gitignore"_s);
    }
    if (!warnings.filesOnDisk.isEmpty()) {
        lines.append(filesOnDiskLine(warnings.filesOnDisk));
    }
    if (const std::optional<QString> unwritable = envWriteProblem(project.path)) {
        lines.append(u"Can't write .env: "_s + *unwritable);
    }
    return lines;
}

// How many lines of a .env's text other programs read otherwise, when any do.
std::optional<QString> disagreementLine(const std::optional<QString>& text)
{
    const int lines = text ? DotEnv::Disagreements::lineCount(DotEnv::Disagreements::of(*text)) : 0;
    if (lines == 0) {
        return std::nullopt;
    }
    return DotEnv::Disagreements::lineCountText(lines);
}

// The disagreement line of each project's .env, from the texts read.
QHash<QUuid, std::optional<QString>>
disagreementLines(const QHash<QUuid, std::optional<QString>>& envTexts)
{
    QHash<QUuid, std::optional<QString>> lines;
    for (auto it = envTexts.cbegin(); it != envTexts.cend(); ++it) {
        lines.insert(it.key(), disagreementLine(it.value()));
    }
    return lines;
}

// A project whose folder is gone has nothing else to check.
QStringList statusLines(const Project& project, const Warnings& warnings,
                        const std::optional<QString>& disagreements)
{
    if (!QFileInfo(project.path).isDir()) {
        return {u"Folder "_s + escapeControls(project.path) + u" is gone"_s};
    }
    QStringList lines = warningLines(project, warnings);
    if (disagreements) {
        lines.append(*disagreements);
    }
    return lines;
}

QString diffKind(const KeyDiff& diff, const QString& left, const QString& right)
{
    switch (diff.change) {
    case KeyDiff::Change::onlyLeft:
        return u"only in "_s + left;
    case KeyDiff::Change::onlyRight:
        return u"only in "_s + right;
    case KeyDiff::Change::changed:
        break;
    }
    return u"different value"_s;
}

// The one line that tells what a switch did, and the command's exit status.
// What kept .env from being written, when the folder tells: " (no permission to write in …)".
QString writeFailureCause(const QString& folder)
{
    std::optional<QString> cause = envWriteProblem(folder);
    if (!cause && envIsFolder(folder)) {
        cause = u"a folder stands in its place"_s;
    }
    return cause ? u" ("_s + *cause + u")"_s : QString();
}

int reportSwitch(CommandSession& session, const QString& envName, const QString& profile,
                 const Project& project, EnvEdits edits, SwitchOutcome outcome)
{
    const QUuid& projectId = project.id;
    switch (outcome) {
    case SwitchOutcome::switched:
        printLine(u"Switched "_s + envName + u" to "_s + quotedName(profile) + u"."_s);
        return 0;
    case SwitchOutcome::unsavedEdits:
        return fail(envName + u" changed meanwhile and holds edits that no profile has; "_s
                              u"nothing was switched."_s);
    case SwitchOutcome::changedMeanwhile:
        return fail(envName + u" or its active profile changed meanwhile, and it holds edits; "_s +
                    (edits == EnvEdits::save ? u"nothing was saved or switched."_s
                                             : u"nothing was switched."_s));
    case SwitchOutcome::listBusy:
        return fail(u"Another Quorvel process kept the project list busy; nothing was "_s
                    u"switched."_s);
    case SwitchOutcome::failed:
        break;
    }
    // Refused before .env's edits are looked at, whatever they are.
    if (session.store().readProfile(projectId, profile).isNotText()) {
        return session.failWith(notTextMessage(profile) + u"; "_s + envName +
                                u" was left as it is."_s);
    }
    if (edits == EnvEdits::save && session.store().hasUnsavedEnvEdits(projectId)) {
        const std::optional<Project> current = session.store().project(projectId);
        if (current && current->active &&
            session.store().readProfile(projectId, *current->active).isNotText()) {
            return session.failWith(notTextMessage(*current->active) +
                                    u"; .env's edits were not saved over it."_s);
        }
        return session.failWith(envName + u" could not be saved"_s +
                                writeFailureCause(project.path) + u"; nothing changed."_s);
    }
    return session.failWith(envName + u" could not be written"_s + writeFailureCause(project.path) +
                            u"."_s);
}

// Why the store removed nothing; a list that could not be written and a keyring that is not
// open are told by the session, from what the store noted.
QString removalRefusal(const std::optional<StoreRefusal>& refusal)
{
    if (refusal == StoreRefusal::notVerified) {
        return platformWords().passwordCheckNotVerified;
    }
    if (refusal == StoreRefusal::listBusy) {
        return u"Another Quorvel process kept the project list busy; nothing was removed."_s;
    }
    if (refusal == StoreRefusal::keyringRefused) {
        return u"The keyring refused to delete a profile's text; nothing was removed."_s;
    }
    return u"Nothing was removed: the project changed meanwhile."_s;
}

} // namespace

QCoro::Task<int> addCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse = arguments.misuse(0, 1, u"one folder at a time"_s)) {
        co_return usageFailure("add", *misuse);
    }
    const QString folder = absoluteFolder(arguments.positional().value(0, QDir::currentPath()));
    const QFileInfo info(folder);
    if (!info.exists()) {
        co_return fail(u"No folder at "_s + escapeControls(folder) + u"."_s);
    }
    if (!info.isDir()) {
        co_return fail(escapeControls(folder) + u" is not a folder."_s);
    }
    if (const std::optional<QString> tooWide = tooWideFolderMessage(folder)) {
        co_return fail(*tooWide);
    }
    if (const std::optional<QString> absent = keyringAbsenceMessage()) {
        co_return fail(*absent);
    }

    CommandSession session;
    if (const std::optional<Project> known = projectAt(folder, session.store().projects())) {
        printLine(escapeControls(folder) + u" is already the project "_s +
                  escapeControls(known->name) + u"."_s);
        co_return 0;
    }
    // Profiles that cannot go into the keyring would be left out without a word.
    if (const std::optional<QString> problem = session.keyringProblem()) {
        co_return fail(*problem);
    }
    const bool stored = session.store().addProject(folder);
    if (!stored && session.store().lastRefusal() == StoreRefusal::listBusy) {
        co_return fail(u"Another Quorvel process kept the project list busy; nothing was "_s
                       u"added."_s);
    }
    const std::optional<Project> added = projectWithPath(folder, session.store().projects());
    if (!stored || !added) {
        co_return session.failWith(escapeControls(folder) + u" could not be added."_s);
    }
    printProfiles(*added);
    if (const std::optional<QString> found = foundAgainLine(session.store().foundAgainProfiles())) {
        printLine(*found);
    }
    for (const QString& line : leftOutLines(*added)) {
        printError(line);
    }
    co_return offerTrash(session, *added);
}

QCoro::Task<int> trashCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--yes"_s}, {}});
    if (const std::optional<QString> misuse = arguments.misuse(
            0, 0, u"moves the files of the project you are in, and takes no name"_s)) {
        co_return usageFailure("trash", *misuse);
    }
    const std::unique_ptr<CommandSession> session = openProjectSession();
    if (!session) {
        co_return 1;
    }
    // Without the stored texts no file can be told a copy.
    if (const std::optional<QString> problem = session->keyringProblem()) {
        co_return fail(*problem);
    }
    const Project project = *session->currentProject();
    const QString name = escapeControls(project.name);
    const QList<ProfileFileOnDisk> files = profileFilesOf(session->store(), project);
    if (files.isEmpty()) {
        printLine(u"No profile file of "_s + name + u" is left on disk; .env stays as it is."_s);
        co_return 0;
    }
    if (!arguments.has(u"--yes"_s)) {
        const std::optional<bool> agreed =
            askOnTerminal(u"Move "_s + profileFileCount(files.size()) + u" of "_s + name +
                          u" to the Trash ("_s + fileNames(files) + u")? .env stays."_s);
        if (!agreed) {
            co_return fail(u"quorvel trash: no terminal to ask on; add --yes to move "_s +
                           fileNames(files) + u" to the Trash without a question."_s);
        }
        if (!*agreed) {
            co_return fail(u"Nothing was moved."_s);
        }
    }
    co_return moveToTrash(*session, project, files);
}

QCoro::Task<int> removeCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--yes"_s}, {}});
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 0, u"removes the project you are in, and takes no name"_s)) {
        co_return usageFailure("remove", *misuse);
    }
    const std::unique_ptr<CommandSession> session = openProjectSession();
    if (!session) {
        co_return 1;
    }
    const Project project = *session->currentProject();
    const QString name = escapeControls(project.name);

    if (!arguments.has(u"--yes"_s)) {
        const std::optional<bool> agreed =
            askOnTerminal(u"Remove "_s + name + u" and delete its "_s +
                          profileCount(project.profiles.size()) + u" from the keyring?"_s);
        if (!agreed) {
            co_return fail(u"quorvel remove: no terminal to ask on; add --yes to remove "_s + name +
                           u" without a question."_s);
        }
        if (!*agreed) {
            co_return fail(u"Nothing was removed."_s);
        }
    }
    if (const std::optional<QString> problem = session->keyringProblem()) {
        co_return fail(*problem);
    }
    const bool removed = co_await session->store().removeProject(project.id);
    if (!removed) {
        co_return session->failWith(removalRefusal(session->store().lastRefusal()));
    }
    printLine(u"Removed "_s + name + u"; its .env stays as it is."_s);
    co_return 0;
}

QCoro::Task<int> switchCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--save-edits"_s, u"--discard-edits"_s}, {}});
    const std::optional<QString> named = namedProfile("switch", arguments);
    if (!named) {
        co_return 1;
    }
    const bool saveEdits = arguments.has(u"--save-edits"_s);
    const bool discardEdits = arguments.has(u"--discard-edits"_s);
    if (saveEdits && discardEdits) {
        co_return usageFailure("switch", u"--save-edits or --discard-edits, not both"_s);
    }
    const QString profile = *named;

    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    Store& store = session->store();
    const Project project = *session->currentProject();

    const QString envName = escapeControls(project.name) + u"/.env"_s;
    // Taken before edits are looked for: an edit made after it is one the switch refuses to
    // save or discard.
    const EnvBasis seen = store.envBasis(project.id);
    const bool edited = store.hasUnsavedEnvEdits(project.id);
    const std::optional<QString> unreadable = envReadProblem(project.path);
    if (envIsFolder(project.path)) {
        co_return fail(envName + u" can't be replaced: it is a folder; nothing was switched."_s);
    }
    if (!edited && project.active == profile) {
        printLine(quotedName(profile) + u" is already active in "_s + escapeControls(project.name) +
                  u"."_s);
        co_return 0;
    }
    // What cannot be read holds no edits anyone made here; only --discard-edits, asked for
    // without being advised, replaces it.
    if (unreadable && !discardEdits) {
        co_return fail(envName + (saveEdits ? u" can't be saved: "_s : u" can't be read: "_s) +
                       *unreadable + u"; nothing was switched."_s);
    }
    if (edited && !saveEdits && !discardEdits) {
        const QString keep = project.active ? u"--save-edits to keep them in "_s +
                                                  quotedName(*project.active) + u" first, or "_s
                                            : QString();
        co_return fail(envName + u" holds edits that no profile has; add "_s + keep +
                       u"--discard-edits to replace them."_s);
    }
    if (edited && saveEdits && !store.canSaveEnvEdits(project.id)) {
        co_return fail(envName + u" can't be saved: no profile is active to keep its edits; "_s
                                 u"nothing was switched."_s);
    }
    if (const std::optional<QString> unwritable = envWriteProblem(project.path)) {
        co_return fail(envName + u" can't be written: "_s + *unwritable +
                       u"; nothing was switched."_s);
    }

    // Keeping the edits writes them into the active profile, which may be protected.
    const bool savesIntoActive = edited && saveEdits;
    if (savesIntoActive) {
        const bool allowed = co_await store.authorizeProfile(
            *project.active, project.id, u"save "_s + project.name + u"/.env into"_s);
        if (!allowed) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
    }
    // Switching to the profile that has just taken the edits writes back what the user allowed.
    if (!savesIntoActive || project.active != profile) {
        const bool authorized = co_await store.authorizeProfile(
            profile, project.id, u"switch "_s + project.name + u"/.env to"_s);
        if (!authorized) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
    }

    const EnvEdits edits = saveEdits      ? EnvEdits::save
                           : discardEdits ? EnvEdits::discard
                                          : EnvEdits::refuse;
    DeferredTermination deferred;
    const int status = reportSwitch(*session, envName, profile, project, edits,
                                    store.switchProfile(profile, project.id, edits, seen));
    deferred.release();
    co_return status;
}

QCoro::Task<int> statusCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--all"_s}, {}});
    if (const std::optional<QString> misuse = arguments.misuse(0, 0, u"takes no name"_s)) {
        co_return usageFailure("status", *misuse);
    }

    const XdgPreferenceStore preferences;
    QList<Project> projects = loadPersistedProjects(preferences).projects;
    // What it lost cannot be checked: the projects it holds are, and the status is a failure.
    const std::optional<QString> damage = projectListReadProblem();
    if (!arguments.has(u"--all"_s)) {
        const std::optional<Project> current = containingProject(QDir::currentPath(), projects);
        if (!current) {
            co_return fail(notInsideProjectMessage());
        }
        projects = {*current};
    }

    // Without a keyring nothing is asked of it, so no library prints its own complaint.
    const std::optional<QString> absent = keyringAbsenceMessage();
    const std::unique_ptr<SecretStore> secretStore = desktopServices().secretStore();
    SecretStore& secrets = *secretStore;
    const KeyringState keyring = absent ? KeyringState::unreachable : secrets.state();
    const ProjectWarnings projectWarnings(secrets, StoreServices().gitProgram);
    // Each .env is read once, for the warnings and for the other programs' readings; those take
    // longest for a large text, and need nothing of the keyring or git, so they run meanwhile (or
    // after, where no thread starts).
    QHash<QUuid, std::optional<QString>> envTexts;
    for (const Project& project : std::as_const(projects)) {
        envTexts.insert(project.id, EnvFile::readText(EnvFile::envPath(project.path)));
    }
    std::future<QHash<QUuid, std::optional<QString>>> disagreements = std::async(
        std::launch::async | std::launch::deferred, disagreementLines, std::cref(envTexts));
    const QHash<QUuid, Warnings> warnings = projectWarnings.compute(projects, keyring, envTexts);
    const QHash<QUuid, std::optional<QString>> disagreementByProject = disagreements.get();

    bool anything = false;
    if (keyring != KeyringState::open) {
        printLine(keyringMessage(keyring));
        anything = true;
    }
    for (const Project& project : projects) {
        for (const QString& line : statusLines(project, warnings.value(project.id),
                                               disagreementByProject.value(project.id))) {
            printLine(escapeControls(project.name) + u": "_s + line);
            anything = true;
        }
    }
    if (damage && arguments.has(u"--all"_s)) {
        co_return fail(*damage);
    }
    // The one project asked about was read whole and checked: the damage is said, not failed on.
    if (damage) {
        printError(*damage);
    }
    if (arguments.has(u"--all"_s) && keyring == KeyringState::open) {
        if (const std::optional<QString> orphans = orphanTextsLine(secrets, preferences)) {
            printLine(*orphans);
            anything = true;
        }
    }
    co_return anything ? 3 : 0;
}

QCoro::Task<int> diffCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(1, 2, u"needs one profile, or two"_s)) {
        co_return usageFailure("diff", *misuse);
    }
    const QStringList& names = arguments.positional();

    const std::unique_ptr<CommandSession> session = openProjectSession();
    if (!session) {
        co_return 1;
    }
    const Project project = *session->currentProject();
    for (const QString& name : names) {
        if (!project.profiles.contains(name)) {
            co_return fail(noProfileMessage(name, project));
        }
    }
    if (const std::optional<QString> problem = session->keyringProblem()) {
        co_return fail(*problem);
    }

    QStringList texts;
    for (const QString& name : names) {
        const std::optional<QString> text = co_await session->readAllowedText(name, u"compare"_s);
        if (!text) {
            co_return 1;
        }
        texts.append(*text);
    }
    QString rightName = u".env"_s;
    if (names.size() == 2) {
        rightName = quotedName(names[1]);
    } else {
        const std::optional<QString> envText = EnvFile::readText(EnvFile::envPath(project.path));
        if (!envText) {
            co_return fail(escapeControls(project.name) +
                           u"/.env is missing or can't be read as text."_s);
        }
        texts.append(*envText);
    }

    const QList<KeyDiff> diffs = DotEnv::diff(texts[0], texts[1]);
    for (const KeyDiff& diff : diffs) {
        printLine(escapeControls(diff.key) + u'\t' +
                  diffKind(diff, quotedName(names[0]), rightName));
    }
    co_return diffs.isEmpty() ? 0 : 3;
}
