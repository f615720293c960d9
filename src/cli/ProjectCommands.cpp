/*
 * Adds and removes projects, switches a project's .env between profiles, tells the state of
 * projects, compares texts key by key and moves profile files left on disk to the Trash. Commands
 * that change something test the request first, ask the user where needed and then leave the act
 * to the store, whose outcome or last refusal the helpers turn into messages. Adding and trashing
 * share the code that finds and moves the files. statusCommand works without a session and loads
 * the project list, the .env texts and the keyring state itself. Status 3 means that status or
 * diff found something to tell.
 */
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

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <future>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class ProjectCommandsText
{
    Q_DECLARE_TR_FUNCTIONS(ProjectCommands)
};

QString profileCount(qsizetype count)
{
    return count == 1 ? ProjectCommandsText::tr("%1 profile").arg(count)
                      : ProjectCommandsText::tr("%1 profiles").arg(count);
}

// Where a folder typed on the command line is, as the store keeps it: absolute, no "." or "..",
// symbolic links left as typed.
QString absoluteFolder(const QString& typed)
{
    // A relative path is joined to the current folder, then tidied as a string: in /srv/app,
    // "../web/." becomes /srv/app/../web/. and then /srv/web. projectWithPath later compares this
    // string exactly.
    return QDir::cleanPath(QDir::current().absoluteFilePath(typed));
}

// The root and the home folder hold every project and everything else: as one project, every
// .env below them would seem to be its own, and a typo such as "$DIR/" with DIR unset adds it.
std::optional<QString> tooWideFolderMessage(const QString& folder)
{
    const QString resolved = resolvedPath(folder);
    if (resolved == u"/"_s) {
        return ProjectCommandsText::tr(
            "quorvel add: / is the whole file system, not a project folder; nothing "
            "was added.");
    }
    if (resolved == resolvedPath(QDir::homePath())) {
        return ProjectCommandsText::tr(
                   "quorvel add: %1 is your home folder, not a project folder; nothing was "
                   "added.")
            .arg(escapeControls(folder));
    }
    return std::nullopt;
}

// A project that merely contains the folder does not count. With a project at /srv/app, asking for
// /srv/app/web finds that project as the container, but the resolved paths differ, so the answer
// is none and web can still be added as a project of its own.
std::optional<Project> projectAt(const QString& folder, const QList<Project>& projects)
{
    const std::optional<Project> containing = containingProject(folder, projects);
    if (containing && resolvedPath(containing->path) == resolvedPath(folder)) {
        return containing;
    }
    return std::nullopt;
}

// Compares the strings alone, without resolving links. It serves to find the project just added,
// whose path the store keeps in the form absoluteFolder made.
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
    return ProjectCommandsText::tr("Found %1 kept in the keyring: %2.")
        .arg(profileCount(profiles.size()), names.join(ProjectCommandsText::tr(", ")));
}

// The files of the folder that would have been profiles but were not imported, each with why.
QStringList leftOutLines(const Project& project)
{
    QStringList lines;
    for (const ProfileFiles::LeftOutFile& file : ProfileFiles::leftOutFiles(project)) {
        lines.append(
            ProjectCommandsText::tr("Left out %1: %2")
                .arg(escapeControls(file.fileName), ProfileFiles::leftOutReason(file.why)));
    }
    return lines;
}

QString profileFileCount(qsizetype count)
{
    return count == 1 ? ProjectCommandsText::tr("%1 profile file").arg(count)
                      : ProjectCommandsText::tr("%1 profile files").arg(count);
}

// The files by name, each that is no copy of its profile's stored text said to be so.
QString fileNames(const QList<ProfileFileOnDisk>& files)
{
    QStringList names;
    for (const ProfileFileOnDisk& file : files) {
        // The text state differs is the one that gets a remark; a file in another state is listed
        // by its bare name.
        const QString name = escapeControls(file.fileName);
        names.append(file.text == ProfileFileOnDisk::Text::differs
                         ? ProjectCommandsText::tr("%1 (not the same as the stored text)").arg(name)
                         : name);
    }
    return names.join(ProjectCommandsText::tr(", "));
}

// Has no full stop of its own, because offerTrash sets it inside a sentence and warningLines uses
// it as a whole line.
QString filesOnDiskLine(const QList<ProfileFileOnDisk>& files)
{
    return ProjectCommandsText::tr("%1 still on disk: %2")
        .arg(profileFileCount(files.size()), fileNames(files));
}

// The project's profile files beside it, compared with the texts the store reads.
QList<ProfileFileOnDisk> profileFilesOf(Store& store, const Project& project)
{
    // The comparison fetches stored texts through this callback, so the keyring has to be usable:
    // trashCommand and addCommand both test keyringProblem before they come here.
    return ProfileFiles::filesOnDisk(
        project, [&](const QString& profile) { return store.readProfile(project.id, profile); });
}

// Tells, file by file, what the store did with the files asked about; 0 when every one went.
int moveToTrash(CommandSession& session, const Project& project,
                const QList<ProfileFileOnDisk>& files)
{
    const TrashedProfileFiles trashed = session.store().trashProfileFiles(project.id, files);
    // The first two results concern the whole request and end the command. After them the three
    // lists sort the files one by one, so a single call can move some files and leave others.
    if (trashed.result == TrashedProfileFiles::Result::gone) {
        return fail(ProjectCommandsText::tr("Nothing was moved: %1 is no longer a project.")
                        .arg(escapeControls(project.name)));
    }
    if (trashed.result == TrashedProfileFiles::Result::listBusy) {
        return fail(ProjectCommandsText::tr(
            "Another Quorvel process kept the project list busy; nothing was moved."));
    }
    for (const QString& fileName : trashed.moved) {
        printLine(ProjectCommandsText::tr("Moved %1 to the Trash.").arg(escapeControls(fileName)));
    }
    for (const QString& fileName : trashed.changed) {
        printError(
            ProjectCommandsText::tr("%1 changed since it was looked at; it stays where it is.")
                .arg(escapeControls(fileName)));
    }
    for (const auto& [fileName, reason] : trashed.failed) {
        printError(
            ProjectCommandsText::tr("Couldn't move %1 to the Trash (%2); it stays where it is.")
                .arg(escapeControls(fileName), escapeControls(reason)));
    }
    // One file left behind is enough for status 1, even if the rest went: with two moved and one
    // changed, three lines are printed and the status is 1.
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
    printLine(ProjectCommandsText::tr("The keyring holds the texts now; %1.")
                  .arg(filesOnDiskLine(files)));
    // The terminal is tested first because the offer is an extra: without one the answer is none
    // and the hint below is printed with status 0, where trashCommand would fail and advise --yes.
    const std::optional<bool> agreed =
        ::isatty(STDIN_FILENO)
            ? askOnTerminal(files.size() == 1
                                ? ProjectCommandsText::tr("Move it to the Trash? .env stays.")
                                : ProjectCommandsText::tr("Move them to the Trash? .env stays."))
            : std::nullopt;
    if (!agreed || !*agreed) {
        const QString folder = escapeControls(project.path);
        printLine(
            files.size() == 1
                ? ProjectCommandsText::tr("To move it to the Trash later, run \u201Cquorvel "
                                          "trash\u201D in %1; .env stays.")
                      .arg(folder)
                : ProjectCommandsText::tr("To move them to the Trash later, run \u201Cquorvel "
                                          "trash\u201D in %1; .env stays.")
                      .arg(folder));
        return 0;
    }
    // From here the status is that of the move, so add can end with 1 although the project was
    // added.
    return moveToTrash(session, project, files);
}

// A folder at .env is no edit a switch could lose, and no switch can replace it either.
bool envIsFolder(const QString& folder)
{
    const QFileInfo env(EnvFile::envPath(folder));
    // isDir follows a symbolic link, so a link to a folder would pass as one; the second test
    // excludes it, and such a .env is not reported as a folder.
    return env.isDir() && !env.isSymLink();
}

// The .env text the warnings were computed from saves reading the file again when it was read.
QStringList warningLines(const Project& project, const Warnings& warnings,
                         const std::optional<QString>& envText)
{
    QStringList lines;
    const std::optional<QString> unreadable = envText ? std::nullopt : envReadProblem(project.path);
    // This chain yields at most one line on .env's text, the first that fits. A known reason comes
    // before the bare "Can't read .env", and text that no profile has comes before "Edited outside
    // Quorvel", since its advice is the more specific.
    if (unreadable) {
        lines.append(ProjectCommandsText::tr("Can't read .env: %1").arg(*unreadable));
    } else if (warnings.unreadable) {
        lines.append(ProjectCommandsText::tr("Can't read .env"));
    } else if (warnings.envNotKept) {
        lines.append(ProjectCommandsText::tr(
            ".env holds text no profile has; quorvel new <name> --from-env keeps it"));
    } else if (warnings.edited) {
        lines.append(ProjectCommandsText::tr("Edited outside Quorvel"));
    }
    if (!warnings.missing.isEmpty()) {
        QStringList keys;
        for (const QString& key : warnings.missing) {
            keys.append(escapeControls(key));
        }
        lines.append(
            ProjectCommandsText::tr("Missing %1").arg(keys.join(ProjectCommandsText::tr(", "))));
    }
    // A tracked .env is told as tracked alone; the missing ignore entry is mentioned just for one
    // that is not reported as tracked.
    if (warnings.tracked) {
        lines.append(ProjectCommandsText::tr(".env is tracked by git"));
    } else if (warnings.notIgnored) {
        lines.append(ProjectCommandsText::tr(".env isn't in .gitignore"));
    }
    if (!warnings.filesOnDisk.isEmpty()) {
        lines.append(filesOnDiskLine(warnings.filesOnDisk));
    }
    if (const std::optional<QString> unwritable = envWriteProblem(project.path)) {
        lines.append(ProjectCommandsText::tr("Can't write .env: %1").arg(*unwritable));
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
    // Keeps an entry for each text it is given, with none as the value where there is nothing to
    // tell. It builds its own result and leaves the texts unchanged, which lets statusCommand run
    // it beside the warnings.
    QHash<QUuid, std::optional<QString>> lines;
    for (auto it = envTexts.cbegin(); it != envTexts.cend(); ++it) {
        lines.insert(it.key(), disagreementLine(it.value()));
    }
    return lines;
}

// A project whose folder is gone has nothing else to check.
QStringList statusLines(const Project& project, const Warnings& warnings,
                        const std::optional<QString>& envText,
                        const std::optional<QString>& disagreements)
{
    if (!QFileInfo(project.path).isDir()) {
        return {ProjectCommandsText::tr("Folder %1 is gone").arg(escapeControls(project.path))};
    }
    QStringList lines = warningLines(project, warnings, envText);
    if (disagreements) {
        lines.append(*disagreements);
    }
    return lines;
}

// Tells on which side a key stands, and for a changed key just that the values differ: the values
// themselves stay off the terminal. The switch has no default, so that a compiler can point out a
// Change added later.
QString diffKind(const KeyDiff& diff, const QString& left, const QString& right)
{
    switch (diff.change) {
    case KeyDiff::Change::onlyLeft:
        return ProjectCommandsText::tr("only in %1").arg(left);
    case KeyDiff::Change::onlyRight:
        return ProjectCommandsText::tr("only in %1").arg(right);
    case KeyDiff::Change::changed:
        break;
    }
    return ProjectCommandsText::tr("different value");
}

// What kept .env from being written, when the folder tells: " (no permission to write in …)".
QString writeFailureCause(const QString& folder)
{
    // The result brings its own leading space and parentheses, so callers set it right after a
    // word: "could not be written%2." becomes "could not be written (a folder stands in its
    // place)." or, without a cause, "could not be written."
    std::optional<QString> cause = envWriteProblem(folder);
    if (!cause && envIsFolder(folder)) {
        cause = ProjectCommandsText::tr("a folder stands in its place");
    }
    return cause ? ProjectCommandsText::tr(" (%1)").arg(*cause) : QString();
}

// The one line that tells what a switch did, and the command's exit status.
int reportSwitch(CommandSession& session, const QString& envName, const QString& profile,
                 const Project& project, EnvEdits edits, SwitchOutcome outcome)
{
    const QUuid& projectId = project.id;
    // The switch answers the outcomes that explain themselves. failed breaks out of it, and the
    // tests below then question the store and the folder again to find a cause, the first that
    // fits being told.
    switch (outcome) {
    case SwitchOutcome::switched:
        printLine(ProjectCommandsText::tr("Switched %1 to %2.").arg(envName, quotedName(profile)));
        return 0;
    case SwitchOutcome::unsavedEdits:
        return fail(ProjectCommandsText::tr(
                        "%1 changed meanwhile and holds edits that no profile has; nothing "
                        "was switched.")
                        .arg(envName));
    case SwitchOutcome::changedMeanwhile:
        return fail(edits == EnvEdits::save
                        ? ProjectCommandsText::tr(
                              "%1 or its active profile changed meanwhile, and it holds edits; "
                              "nothing was saved or switched.")
                              .arg(envName)
                        : ProjectCommandsText::tr(
                              "%1 or its active profile changed meanwhile, and it holds edits; "
                              "nothing was switched.")
                              .arg(envName));
    case SwitchOutcome::listBusy:
        return fail(ProjectCommandsText::tr(
            "Another Quorvel process kept the project list busy; nothing was "
            "switched."));
    case SwitchOutcome::failed:
        break;
    }
    // Refused before .env's edits are looked at, whatever they are.
    if (session.store().readProfile(projectId, profile).isNotText()) {
        return session.failWith(ProjectCommandsText::tr("%1; %2 was left as it is.")
                                    .arg(notTextMessage(profile), envName));
    }
    // Saving was asked for and there are still unsaved edits, so this is told as a failed save.
    // The project is read again for its present active profile: if what is stored for that one is
    // not text, this is the reason given, otherwise the folder is searched for one.
    if (edits == EnvEdits::save && session.store().hasUnsavedEnvEdits(projectId)) {
        const std::optional<Project> current = session.store().project(projectId);
        if (current && current->active &&
            session.store().readProfile(projectId, *current->active).isNotText()) {
            return session.failWith(
                ProjectCommandsText::tr("%1; .env's edits were not saved over it.")
                    .arg(notTextMessage(*current->active)));
        }
        return session.failWith(ProjectCommandsText::tr("%1 could not be saved%2; nothing changed.")
                                    .arg(envName, writeFailureCause(project.path)));
    }
    return session.failWith(ProjectCommandsText::tr("%1 could not be written%2.")
                                .arg(envName, writeFailureCause(project.path)));
}

// Why the store removed nothing; a list that could not be written and a keyring that is not
// open are told by the session, from what the store noted.
QString removalRefusal(const std::optional<StoreRefusal>& refusal)
{
    // A refusal that holds no value equals none of these and ends at the last line, as does a
    // reason not listed here.
    if (refusal == StoreRefusal::notVerified) {
        return platformWords().passwordCheckNotVerified;
    }
    if (refusal == StoreRefusal::listBusy) {
        return ProjectCommandsText::tr(
            "Another Quorvel process kept the project list busy; nothing was removed.");
    }
    if (refusal == StoreRefusal::keyringRefused) {
        return ProjectCommandsText::tr(
            "The keyring refused to delete a profile's text; nothing was removed.");
    }
    return ProjectCommandsText::tr("Nothing was removed: the project changed meanwhile.");
}

} // namespace

// The folder is tested first, then whether there is a keyring at all, then whether the project is
// known, then whether the keyring can be used. The list is changed once all have passed, and the
// offer of the Trash comes last, when the texts are stored.
QCoro::Task<int> addCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 1, ProjectCommandsText::tr("one folder at a time"))) {
        co_return usageFailure("add", *misuse);
    }
    const QString folder = absoluteFolder(arguments.positional().value(0, QDir::currentPath()));
    const QFileInfo info(folder);
    if (!info.exists()) {
        co_return fail(ProjectCommandsText::tr("No folder at %1.").arg(escapeControls(folder)));
    }
    if (!info.isDir()) {
        co_return fail(ProjectCommandsText::tr("%1 is not a folder.").arg(escapeControls(folder)));
    }
    if (const std::optional<QString> tooWide = tooWideFolderMessage(folder)) {
        co_return fail(*tooWide);
    }
    if (const std::optional<QString> absent = keyringAbsenceMessage()) {
        co_return fail(*absent);
    }

    CommandSession session;
    // Adding a project twice is a success that changes nothing. It is settled before
    // keyringProblem is asked, so trouble found there does not turn it into a failure.
    if (const std::optional<Project> known = projectAt(folder, session.store().projects())) {
        printLine(ProjectCommandsText::tr("%1 is already the project %2.")
                      .arg(escapeControls(folder), escapeControls(known->name)));
        co_return 0;
    }
    // Profiles that cannot go into the keyring would be left out without a word.
    if (const std::optional<QString> problem = session.keyringProblem()) {
        co_return fail(*problem);
    }
    const bool stored = session.store().addProject(folder);
    if (!stored && session.store().lastRefusal() == StoreRefusal::listBusy) {
        co_return fail(ProjectCommandsText::tr(
            "Another Quorvel process kept the project list busy; nothing was "
            "added."));
    }
    // addProject answers just yes or no, so the new project with its id and profiles is looked up
    // by path. Not finding it is treated like a failed add.
    const std::optional<Project> added = projectWithPath(folder, session.store().projects());
    if (!stored || !added) {
        co_return session.failWith(
            ProjectCommandsText::tr("%1 could not be added.").arg(escapeControls(folder)));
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
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 0,
                             ProjectCommandsText::tr(
                                 "moves the files of the project you are in, and takes no name"))) {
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
        printLine(
            ProjectCommandsText::tr("No profile file of %1 is left on disk; .env stays as it is.")
                .arg(name));
        co_return 0;
    }
    if (!arguments.has(u"--yes"_s)) {
        const std::optional<bool> agreed =
            askOnTerminal(ProjectCommandsText::tr("Move %1 of %2 to the Trash (%3)? .env stays.")
                              .arg(profileFileCount(files.size()), name, fileNames(files)));
        if (!agreed) {
            co_return fail(ProjectCommandsText::tr(
                               "quorvel trash: no terminal to ask on; add --yes to move %1 "
                               "to the Trash without a question.")
                               .arg(fileNames(files)));
        }
        if (!*agreed) {
            co_return fail(ProjectCommandsText::tr("Nothing was moved."));
        }
    }
    // Hands on the list the user was asked about instead of looking again. A file altered while
    // the question stood open can then be reported as changed and stay where it is.
    co_return moveToTrash(*session, project, files);
}

QCoro::Task<int> removeCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--yes"_s}, {}});
    if (const std::optional<QString> misuse = arguments.misuse(
            0, 0, ProjectCommandsText::tr("removes the project you are in, and takes no name"))) {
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
            askOnTerminal(ProjectCommandsText::tr("Remove %1 and delete its %2 from the keyring?")
                              .arg(name, profileCount(project.profiles.size())));
        if (!agreed) {
            co_return fail(ProjectCommandsText::tr(
                               "quorvel remove: no terminal to ask on; add --yes to remove "
                               "%1 without a question.")
                               .arg(name));
        }
        if (!*agreed) {
            co_return fail(ProjectCommandsText::tr("Nothing was removed."));
        }
    }
    if (const std::optional<QString> problem = session->keyringProblem()) {
        co_return fail(*problem);
    }
    // No authorizeProfile call comes before this: the password check is left to the store, which
    // is why the removal is awaited and notVerified is among the refusals told.
    const bool removed = co_await session->store().removeProject(project.id);
    if (!removed) {
        co_return session->failWith(removalRefusal(session->store().lastRefusal()));
    }
    printLine(ProjectCommandsText::tr("Removed %1; its .env stays as it is.").arg(name));
    co_return 0;
}

// Goes through what can refuse the switch before a password is asked for: the flags, a folder at
// .env, unreadable text, edits without a decision, a file that cannot be written. The state seen
// at the start travels with the request in `seen`, so that later edits are refused rather than
// lost.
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
        co_return usageFailure(
            "switch", ProjectCommandsText::tr("--save-edits or --discard-edits, not both"));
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
    // Comes before the shortcut below, so a folder is reported even if the profile is already
    // active, and no flag gets past it.
    if (envIsFolder(project.path)) {
        co_return fail(
            ProjectCommandsText::tr("%1 can't be replaced: it is a folder; nothing was switched.")
                .arg(envName));
    }
    // Without edits there is nothing to write, so no password is needed. With edits the switch to
    // the active profile goes on: --save-edits stores them in it, --discard-edits puts its stored
    // text back.
    if (!edited && project.active == profile) {
        printLine(ProjectCommandsText::tr("%1 is already active in %2.")
                      .arg(quotedName(profile), escapeControls(project.name)));
        co_return 0;
    }
    // What cannot be read holds no edits anyone made here; only --discard-edits, asked for
    // without being advised, replaces it.
    if (unreadable && !discardEdits) {
        co_return fail(saveEdits
                           ? ProjectCommandsText::tr("%1 can't be saved: %2; nothing was switched.")
                                 .arg(envName, *unreadable)
                           : ProjectCommandsText::tr("%1 can't be read: %2; nothing was switched.")
                                 .arg(envName, *unreadable));
    }
    // No flag means no decision, and edits are not dropped without one. --save-edits is offered
    // just when a profile is active, as there would be nowhere to keep them otherwise.
    if (edited && !saveEdits && !discardEdits) {
        co_return fail(project.active
                           ? ProjectCommandsText::tr(
                                 "%1 holds edits that no profile has; add --save-edits to "
                                 "keep them in %2 first, or --discard-edits to replace them.")
                                 .arg(envName, quotedName(*project.active))
                           : ProjectCommandsText::tr(
                                 "%1 holds edits that no profile has; add --discard-edits to "
                                 "replace them.")
                                 .arg(envName));
    }
    if (edited && saveEdits && !store.canSaveEnvEdits(project.id)) {
        co_return fail(
            ProjectCommandsText::tr("%1 can't be saved: no profile is active to keep its edits; "
                                    "nothing was switched.")
                .arg(envName));
    }
    // Asked now so that the user does not give a password for a switch that the folder's state
    // already rules out.
    if (const std::optional<QString> unwritable = envWriteProblem(project.path)) {
        co_return fail(ProjectCommandsText::tr("%1 can't be written: %2; nothing was switched.")
                           .arg(envName, *unwritable));
    }

    // Keeping the edits writes them into the active profile, which may be protected.
    const bool savesIntoActive = edited && saveEdits;
    // Up to two checks follow. With dev active and edited, "switch prod --save-edits" asks about
    // dev first and prod second; "switch dev --save-edits" asks about dev alone. *project.active
    // relies on the canSaveEnvEdits test above, which turns away a project with no active profile.
    if (savesIntoActive) {
        const bool allowed = co_await store.authorizeProfile(
            *project.active, project.id,
            ProjectCommandsText::tr("save %1/.env into").arg(project.name));
        if (!allowed) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
    }
    // Switching to the profile that has just taken the edits writes back what the user allowed.
    if (!savesIntoActive || project.active != profile) {
        const bool authorized = co_await store.authorizeProfile(
            profile, project.id, ProjectCommandsText::tr("switch %1/.env to").arg(project.name));
        if (!authorized) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
    }

    // Both flags together were refused above, so the order of the tests does not matter. With
    // neither, refuse is passed on, which lets edits that appeared since the check come back as an
    // outcome of their own instead of being overwritten.
    const EnvEdits edits = saveEdits      ? EnvEdits::save
                           : discardEdits ? EnvEdits::discard
                                          : EnvEdits::refuse;
    // Spans the switch and the report of its outcome, and is released by hand before the return.
    // switchProfile is an argument of reportSwitch, so it has run to its end before the outcome is
    // printed.
    DeferredTermination deferred;
    const int status = reportSwitch(*session, envName, profile, project, edits,
                                    store.switchProfile(profile, project.id, edits, seen));
    deferred.release();
    co_return status;
}

// Prints one line per finding, headed by the project's name. It uses no CommandSession, so a
// keyring that is not open becomes a line of the report and not a failure, and the projects are
// still gone through.
QCoro::Task<int> statusCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--all"_s}, {}});
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 0, ProjectCommandsText::tr("takes no name"))) {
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
    // envTexts goes in by reference and not as a copy, so it must stay alive and unchanged until
    // get() returns. It is declared before the future, and the destructor of a future from
    // std::async waits for a thread it started, so leaving early would not pull the texts away
    // from it.
    std::future<QHash<QUuid, std::optional<QString>>> disagreements = std::async(
        std::launch::async | std::launch::deferred, disagreementLines, std::cref(envTexts));
    const QHash<QUuid, Warnings> warnings = projectWarnings.compute(projects, keyring, envTexts);
    const QHash<QUuid, std::optional<QString>> disagreementByProject = disagreements.get();

    // Turns true with a line that counts as a finding, and makes the status 3. The damage told by
    // printError below does not count, so a project without findings still ends with 0.
    bool anything = false;
    // Told once, before the projects, and counted as a finding: with no other line to print, a
    // keyring that is not open still gives 3.
    if (keyring != KeyringState::open) {
        printLine(keyringMessage(keyring));
        anything = true;
    }
    for (const Project& project : projects) {
        for (const QString& line :
             statusLines(project, warnings.value(project.id), envTexts.value(project.id),
                         disagreementByProject.value(project.id))) {
            printLine(ProjectCommandsText::tr("%1: %2").arg(escapeControls(project.name), line));
            anything = true;
        }
    }
    // With --all a damaged list outweighs the findings: their lines are printed by now, but the
    // status is that of a failure and not 3.
    if (damage && arguments.has(u"--all"_s)) {
        co_return fail(*damage);
    }
    // The one project asked about was read whole and checked: the damage is said, not failed on.
    if (damage) {
        printError(*damage);
    }
    // Needs the whole list and an open keyring. Under --all a damaged list has already ended the
    // command above, so no text is taken for an orphan because its project could not be read.
    if (arguments.has(u"--all"_s) && keyring == KeyringState::open) {
        if (const std::optional<QString> orphans = orphanTextsLine(secrets, preferences)) {
            printLine(*orphans);
            anything = true;
        }
    }
    co_return anything ? 3 : 0;
}

// One name compares that profile with .env, two compare the profiles with each other. The first
// text is the left side and the second the right, and diffKind has to get the two names in the
// same order.
QCoro::Task<int> diffCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(1, 2, ProjectCommandsText::tr("needs one profile, or two"))) {
        co_return usageFailure("diff", *misuse);
    }
    const QStringList& names = arguments.positional();

    const std::unique_ptr<CommandSession> session = openProjectSession();
    if (!session) {
        co_return 1;
    }
    const Project project = *session->currentProject();
    // All names are checked before the first text is read, so a typo in the second does not cost a
    // password for the first.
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
        // Read one after the other, since a read can wait for the user. Without a text the command
        // ends with 1 and adds no message of its own.
        const std::optional<QString> text =
            co_await session->readAllowedText(name, ProjectCommandsText::tr("compare"));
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
            co_return fail(ProjectCommandsText::tr("%1/.env is missing or can't be read as text.")
                               .arg(escapeControls(project.name)));
        }
        texts.append(*envText);
    }

    // texts holds exactly two entries here: both profiles' texts, or one profile's followed by
    // .env's.
    const QList<KeyDiff> diffs = DotEnv::diff(texts[0], texts[1]);
    // A key, a tab, then what differs, so the output can be cut into columns. For "diff dev" with
    // PORT missing from .env, the line is PORT, a tab and "only in" with dev's quoted name.
    for (const KeyDiff& diff : diffs) {
        printLine(escapeControls(diff.key) + u'\t' +
                  diffKind(diff, quotedName(names[0]), rightName));
    }
    // 3 stands for differences, as it does for findings in statusCommand, apart from the 1
    // returned above when a text is not to be had.
    co_return diffs.isEmpty() ? 0 : 3;
}
