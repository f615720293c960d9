/*
 * Creates, renames, deletes, protects and unprotects profiles from the command line. A command
 * checks its words, opens a session, copies the current project out of it and tests the request on
 * that copy before it asks for a password or has the store change anything. The store decides
 * last, so its refusal can differ from what the copy allowed; the refusal helpers for renaming and
 * for keeping .env therefore read the project again to word the reason. Success ends with one
 * printed line and status 0.
 */
#include "ProfileCommands.h"

#include "CommandArguments.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandSession.h"
#include "CommandStart.h"
#include "CommandUsage.h"
#include "ControlEscapes.h"
#include "EnvFile.h"
#include "PlatformWords.h"
#include "ProfileNames.h"
#include "TerminalQuestion.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Free functions have no tr() of their own, so they borrow this class's. The macro's argument is
// the translation context: translations are looked up under it, and a changed name would leave the
// texts untranslated.
class ProfileCommandsText
{
    Q_DECLARE_TR_FUNCTIONS(ProfileCommands)
};

// A name as the profiles window takes it from its name field.
QString typedName(const QString& typed)
{
    return typed.trimmed();
}

// Why the project cannot have a profile of that name; none when it can. `renamed` is the profile
// that is to take the name.
std::optional<QString> nameRefusal(const QString& name, const Project& project,
                                   const QString& renamed = {})
{
    if (name.isEmpty()) {
        return ProfileCommandsText::tr("A profile needs a name.");
    }
    if (name.contains(u'/')) {
        return ProfileCommandsText::tr("A profile name can't contain \u201C/\u201D.");
    }
    if (!ProfileNames::isWellFormed(name)) {
        return ProfileCommandsText::tr("A profile name can't be \u201C.\u201D or \u201C..\u201D.");
    }
    // The answer is the profile that stands in the way, which may be spelled differently from the
    // typed name. An exact match gets the plain message, a look-alike the one that shows both
    // spellings.
    const std::optional<QString> clash =
        ProfileNames::clashingName(name, project.profiles, renamed);
    if (!clash) {
        return std::nullopt;
    }
    if (*clash == name) {
        return ProfileCommandsText::tr("%1 already has a profile %2.")
            .arg(escapeControls(project.name), quotedName(name));
    }
    return ProfileCommandsText::tr(
               "%1 looks the same as %2, which %3 already has; choose a name that reads "
               "differently.")
        .arg(quotedName(name), quotedName(*clash), escapeControls(project.name));
}

// Why the store renamed nothing, told from the project as the store found it under the list's
// turn: another process may have renamed, deleted or added a profile since the command began.
QString renameRefusal(const Store& store, const QString& oldName, const QString& newName,
                      const Project& asked)
{
    // Read again because `asked` dates from before the store's attempt. When the project is still
    // there, the refusal gone means that the old profile has left it.
    const std::optional<Project> current = store.project(asked.id);
    const std::optional<StoreRefusal>& refusal = store.lastRefusal();
    if (refusal == StoreRefusal::listBusy) {
        return ProfileCommandsText::tr(
            "Another Quorvel process kept the project list busy; nothing was renamed.");
    }
    if (!current) {
        return ProfileCommandsText::tr("%1 was removed meanwhile; nothing was renamed.")
            .arg(escapeControls(asked.name));
    }
    if (refusal == StoreRefusal::gone) {
        return noProfileMessage(oldName, *current);
    }
    if (refusal == StoreRefusal::nameTaken || refusal == StoreRefusal::invalidName) {
        // The same check as before the attempt, now on the fresh project, so the message names the
        // clash that exists now. The old name goes along so that the profile being renamed is not
        // held against itself.
        return nameRefusal(newName, *current, oldName).value_or(QString());
    }
    return ProfileCommandsText::tr("%1 could not be renamed.")
        .arg(profileOfProject(oldName, asked));
}

// While a profile is active, .env holds its text or edits of it, which switch --save-edits keeps.
QString activeKeepsEnvMessage(const Project& project)
{
    // Dereferences the active name without a test, so a caller has to know there is one; both
    // callers check it just before.
    return ProfileCommandsText::tr(
               "%1 is active in %2; .env's text is its to keep, so nothing was created.")
        .arg(quotedName(*project.active), escapeControls(project.name));
}

// Why the store kept nothing of .env, told from the project as the store found it under the
// list's turn.
QString keepEnvRefusal(const Store& store, const QString& name, const Project& asked)
{
    const std::optional<Project> current = store.project(asked.id);
    const std::optional<StoreRefusal>& refusal = store.lastRefusal();
    if (refusal == StoreRefusal::listBusy) {
        return ProfileCommandsText::tr(
            "Another Quorvel process kept the project list busy; nothing was created.");
    }
    // No existing profile is named when .env is kept, so gone is told as a removed project here,
    // while renameRefusal takes it for a missing profile if the project is still there.
    if (!current || refusal == StoreRefusal::gone) {
        return ProfileCommandsText::tr("%1 was removed meanwhile; nothing was created.")
            .arg(escapeControls(asked.name));
    }
    if (refusal == StoreRefusal::nameTaken || refusal == StoreRefusal::invalidName) {
        return nameRefusal(name, *current).value_or(QString());
    }
    if (refusal == StoreRefusal::activeProfile && current->active) {
        return activeKeepsEnvMessage(*current);
    }
    if (refusal == StoreRefusal::envChanged) {
        return ProfileCommandsText::tr(
                   "%1/.env changed or can't be read as text; nothing was created.")
            .arg(escapeControls(current->name));
    }
    return ProfileCommandsText::tr("%1 could not be stored.").arg(profileOfProject(name, asked));
}

// new --from-env: what .env holds becomes the new profile, made active, once no profile is
// active; for the text left when the active profile was deleted.
int keepEnvAsProfile(CommandSession& session, const QString& name)
{
    // Counts on newCommand having checked the name and the keyring already. This path copies .env
    // and no profile's text, so it runs without the authorizeProfile call that copying a profile
    // makes.
    Store& store = session.store();
    const Project project = *session.currentProject();
    // An active name the list no longer holds does not block: .env's text then belongs to no
    // listed profile and can be kept as a new one.
    if (project.active && project.profiles.contains(*project.active)) {
        return fail(activeKeepsEnvMessage(project));
    }
    if (!EnvFile::readText(EnvFile::envPath(project.path))) {
        return fail(ProfileCommandsText::tr("%1/.env is missing or can't be read as text.")
                        .arg(escapeControls(project.name)));
    }
    // The fingerprint of .env as it is now goes along with the request, which lets the store
    // answer envChanged when the file is no longer the same.
    if (!store.keepEnvAsProfile(name, project.id, store.envFileFingerprint(project.id))) {
        return session.failWith(keepEnvRefusal(store, name, project));
    }
    printLine(ProfileCommandsText::tr("Created %1 from .env; it is active.")
                  .arg(profileOfProject(name, project)));
    return 0;
}

} // namespace

// The text of the new profile comes from .env with --from-env, from the profile named by --from,
// else from the active profile, and is empty when none is active. With dev active, "new staging"
// copies dev; with nothing active it creates an empty staging.
QCoro::Task<int> newCommand(QStringList words)
{
    // The first list holds the plain flags, the second the options followed by a value. misuse
    // then takes the least and the greatest number of other words, here exactly one.
    const CommandArguments arguments(words, {{u"--from-env"_s}, {u"--from"_s}});
    if (const std::optional<QString> misuse =
            arguments.misuse(1, 1, ProfileCommandsText::tr("needs one name"))) {
        co_return usageFailure("new", *misuse);
    }
    if (arguments.has(u"--from"_s) && arguments.has(u"--from-env"_s)) {
        co_return usageFailure("new",
                               ProfileCommandsText::tr("--from and --from-env exclude each other"));
    }
    const QString name = typedName(arguments.positional().constFirst());

    const std::unique_ptr<CommandSession> session = openProjectSession();
    if (!session) {
        co_return 1;
    }
    Store& store = session->store();
    const Project project = *session->currentProject();
    if (const std::optional<QString> refusal = nameRefusal(name, project)) {
        co_return fail(*refusal);
    }
    if (arguments.has(u"--from-env"_s)) {
        if (const std::optional<QString> problem = session->keyringProblem()) {
            co_return fail(*problem);
        }
        co_return keepEnvAsProfile(*session, name);
    }
    const std::optional<QString> from = arguments.value(u"--from"_s);
    if (from && !project.profiles.contains(*from)) {
        co_return fail(noProfileMessage(*from, project));
    }
    // An empty source means there is nothing to copy, and fromProfile carries that on to the
    // password check, the read and the closing line.
    const QString source = from.value_or(project.active.value_or(QString()));
    const bool fromProfile = !source.isEmpty();
    if (const std::optional<QString> problem = session->keyringProblem()) {
        co_return fail(*problem);
    }

    QString text;
    if (fromProfile) {
        // A copy would show a protected text to anyone, so making it asks as showing it does.
        const bool authorized =
            co_await store.authorizeProfile(source, project.id, ProfileCommandsText::tr("copy"));
        if (!authorized) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
        const ProfileRead read = store.readProfile(project.id, source);
        if (!read.text) {
            co_return session->failWith(noTextMessage(read, source, project));
        }
        text = *read.text;
    }
    if (!store.saveProfile(text, name, project.id)) {
        co_return session->failWith(ProfileCommandsText::tr("%1 could not be stored.")
                                        .arg(profileOfProject(name, project)));
    }
    const QString created = profileOfProject(name, project);
    printLine(fromProfile
                  ? ProfileCommandsText::tr("Created %1 from %2.").arg(created, quotedName(source))
                  : ProfileCommandsText::tr("Created %1, empty.").arg(created));
    co_return 0;
}

// The old name is taken as typed because it must match a stored one, while the new one is trimmed:
// " prod " becomes "prod". The check before the store's attempt gives a precise answer early; the
// store's refusal covers what changed since.
QCoro::Task<int> renameCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(2, 2, ProfileCommandsText::tr("needs the profile and its new name"))) {
        co_return usageFailure("rename", *misuse);
    }
    const QString oldName = arguments.positional()[0];
    const QString newName = typedName(arguments.positional()[1]);

    const std::unique_ptr<CommandSession> session = openProfileSession(oldName);
    if (!session) {
        co_return 1;
    }
    const Project project = *session->currentProject();
    if (const std::optional<QString> refusal = nameRefusal(newName, project, oldName)) {
        co_return fail(*refusal);
    }
    Store& store = session->store();
    if (!store.renameProfile(oldName, newName, project.id)) {
        co_return session->failWith(renameRefusal(store, oldName, newName, project));
    }
    printLine(ProfileCommandsText::tr("Renamed %1 to %2.")
                  .arg(profileOfProject(oldName, project), quotedName(newName)));
    co_return 0;
}

// Runs in the order question, password, deletion. --yes skips the question alone; authorizeProfile
// is awaited either way and can still stop the command.
QCoro::Task<int> deleteCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--yes"_s}, {}});
    const std::optional<QString> named = namedProfile("delete", arguments);
    if (!named) {
        co_return 1;
    }
    const QString profile = *named;

    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    Store& store = session->store();
    const Project project = *session->currentProject();
    if (!arguments.has(u"--yes"_s)) {
        // Three answers are possible: none when there is no terminal to ask on, false when the
        // user declined, true to go on. The first two end the command with different messages, as
        // --yes is advice for the first alone.
        const std::optional<bool> agreed =
            askOnTerminal(ProfileCommandsText::tr("Delete %1 from the keyring?")
                              .arg(profileOfProject(profile, project)));
        if (!agreed) {
            co_return fail(ProfileCommandsText::tr(
                               "quorvel delete: no terminal to ask on; add --yes to delete "
                               "%1 without a question.")
                               .arg(quotedName(profile)));
        }
        if (!*agreed) {
            co_return fail(ProfileCommandsText::tr("Nothing was deleted."));
        }
    }
    const bool authorized =
        co_await store.authorizeProfile(profile, project.id, ProfileCommandsText::tr("delete"));
    if (!authorized) {
        co_return fail(platformWords().passwordCheckNotVerified);
    }
    if (!store.deleteProfile(profile, project.id)) {
        co_return session->failWith(ProfileCommandsText::tr("%1 could not be deleted.")
                                        .arg(profileOfProject(profile, project)));
    }
    printLine(ProfileCommandsText::tr("Deleted %1.").arg(profileOfProject(profile, project)));
    co_return 0;
}

// Can be repeated: a profile already protected skips the store and gets the same closing line and
// status 0. No password is asked for here, since the command adds a restriction and lifts none.
QCoro::Task<int> protectCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    const std::optional<QString> named = namedProfile("protect", arguments);
    if (!named) {
        co_return 1;
    }
    const QString profile = *named;

    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    const Project project = *session->currentProject();
    if (!project.isProtected(profile) &&
        !session->store().setProtected(true, profile, project.id)) {
        co_return session->failWith(ProfileCommandsText::tr("%1 could not be protected.")
                                        .arg(profileOfProject(profile, project)));
    }
    printLine(ProfileCommandsText::tr("%1 asks for your password before it is shown or used.")
                  .arg(profileOfProject(profile, project)));
    co_return 0;
}

QCoro::Task<int> unprotectCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    const std::optional<QString> named = namedProfile("unprotect", arguments);
    if (!named) {
        co_return 1;
    }
    const QString profile = *named;

    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    Store& store = session->store();
    const Project project = *session->currentProject();
    // The password is asked for when there is protection to lift; otherwise the command goes
    // straight to the closing line and status 0. The check is confirm, made for the act itself,
    // with the profile named in its text.
    if (project.isProtected(profile)) {
        const bool verified = co_await store.confirm(
            ProfileCommandsText::tr("stop protecting %1").arg(profileOfProject(profile, project)));
        if (!verified) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
        if (!store.setProtected(false, profile, project.id)) {
            co_return session->failWith(ProfileCommandsText::tr("%1 could not be unprotected.")
                                            .arg(profileOfProject(profile, project)));
        }
    }
    printLine(
        ProfileCommandsText::tr("%1 is not protected.").arg(profileOfProject(profile, project)));
    co_return 0;
}
