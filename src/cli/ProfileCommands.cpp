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

using namespace Qt::StringLiterals;

namespace {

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
        return u"A profile needs a name."_s;
    }
    if (name.contains(u'/')) {
        return u"A profile name can't contain \u201C/\u201D."_s;
    }
    if (!ProfileNames::isWellFormed(name)) {
        return u"A profile name can't be \u201C.\u201D or \u201C..\u201D."_s;
    }
    const std::optional<QString> clash =
        ProfileNames::clashingName(name, project.profiles, renamed);
    if (!clash) {
        return std::nullopt;
    }
    if (*clash == name) {
        return escapeControls(project.name) + u" already has a profile "_s + quotedName(name) +
               u"."_s;
    }
    return quotedName(name) + u" looks the same as "_s + quotedName(*clash) + u", which "_s +
           escapeControls(project.name) + u" already has; choose a name that reads differently."_s;
}

// Why the store renamed nothing, told from the project as the store found it under the list's
// turn: another process may have renamed, deleted or added a profile since the command began.
QString renameRefusal(const Store& store, const QString& oldName, const QString& newName,
                      const Project& asked)
{
    const std::optional<Project> current = store.project(asked.id);
    const std::optional<StoreRefusal>& refusal = store.lastRefusal();
    if (refusal == StoreRefusal::listBusy) {
        return u"Another Quorvel process kept the project list busy; nothing was renamed."_s;
    }
    if (!current) {
        return escapeControls(asked.name) + u" was removed meanwhile; nothing was renamed."_s;
    }
    if (refusal == StoreRefusal::gone) {
        return noProfileMessage(oldName, *current);
    }
    if (refusal == StoreRefusal::nameTaken || refusal == StoreRefusal::invalidName) {
        return nameRefusal(newName, *current, oldName).value_or(QString());
    }
    return profileOfProject(oldName, asked) + u" could not be renamed."_s;
}

// While a profile is active, .env holds its text or edits of it, which switch --save-edits keeps.
QString activeKeepsEnvMessage(const Project& project)
{
    return quotedName(*project.active) + u" is active in "_s + escapeControls(project.name) +
           u"; .env's text is its to keep, so nothing was created."_s;
}

// Why the store kept nothing of .env, told from the project as the store found it under the
// list's turn.
QString keepEnvRefusal(const Store& store, const QString& name, const Project& asked)
{
    const std::optional<Project> current = store.project(asked.id);
    const std::optional<StoreRefusal>& refusal = store.lastRefusal();
    if (refusal == StoreRefusal::listBusy) {
        return u"Another Quorvel process kept the project list busy; nothing was created."_s;
    }
    if (!current || refusal == StoreRefusal::gone) {
        return escapeControls(asked.name) + u" was removed meanwhile; nothing was created."_s;
    }
    if (refusal == StoreRefusal::nameTaken || refusal == StoreRefusal::invalidName) {
        return nameRefusal(name, *current).value_or(QString());
    }
    if (refusal == StoreRefusal::activeProfile && current->active) {
        return activeKeepsEnvMessage(*current);
    }
    if (refusal == StoreRefusal::envChanged) {
        return escapeControls(current->name) +
               u"/.env changed or can't be read as text; nothing was created."_s;
    }
    return profileOfProject(name, asked) + u" could not be stored."_s;
}

// new --from-env: what .env holds becomes the new profile, made active, once no profile is
// active; for the text left when the active profile was deleted.
int keepEnvAsProfile(CommandSession& session, const QString& name)
{
    Store& store = session.store();
    const Project project = *session.currentProject();
    if (project.active && project.profiles.contains(*project.active)) {
        return fail(activeKeepsEnvMessage(project));
    }
    if (!EnvFile::readText(EnvFile::envPath(project.path))) {
        return fail(escapeControls(project.name) + u"/.env is missing or can't be read as text."_s);
    }
    if (!store.keepEnvAsProfile(name, project.id, store.envFileFingerprint(project.id))) {
        return session.failWith(keepEnvRefusal(store, name, project));
    }
    printLine(u"Created "_s + profileOfProject(name, project) + u" from .env; it is active."_s);
    return 0;
}

} // namespace

QCoro::Task<int> newCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--from-env"_s}, {u"--from"_s}});
    if (const std::optional<QString> misuse = arguments.misuse(1, 1, u"needs one name"_s)) {
        co_return usageFailure("new", *misuse);
    }
    if (arguments.has(u"--from"_s) && arguments.has(u"--from-env"_s)) {
        co_return usageFailure("new", u"--from and --from-env exclude each other"_s);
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
    const QString source = from.value_or(project.active.value_or(QString()));
    const bool fromProfile = !source.isEmpty();
    if (const std::optional<QString> problem = session->keyringProblem()) {
        co_return fail(*problem);
    }

    QString text;
    if (fromProfile) {
        // A copy would show a protected text to anyone, so making it asks as showing it does.
        const bool authorized = co_await store.authorizeProfile(source, project.id, u"copy"_s);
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
        co_return session->failWith(profileOfProject(name, project) + u" could not be stored."_s);
    }
    printLine(u"Created "_s + profileOfProject(name, project) +
              (fromProfile ? u" from "_s + quotedName(source) : u", empty"_s) + u"."_s);
    co_return 0;
}

QCoro::Task<int> renameCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(2, 2, u"needs the profile and its new name"_s)) {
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
    printLine(u"Renamed "_s + profileOfProject(oldName, project) + u" to "_s + quotedName(newName) +
              u"."_s);
    co_return 0;
}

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
        const std::optional<bool> agreed = askOnTerminal(
            u"Delete "_s + profileOfProject(profile, project) + u" from the keyring?"_s);
        if (!agreed) {
            co_return fail(u"quorvel delete: no terminal to ask on; add --yes to delete "_s +
                           quotedName(profile) + u" without a question."_s);
        }
        if (!*agreed) {
            co_return fail(u"Nothing was deleted."_s);
        }
    }
    const bool authorized = co_await store.authorizeProfile(profile, project.id, u"delete"_s);
    if (!authorized) {
        co_return fail(platformWords().passwordCheckNotVerified);
    }
    if (!store.deleteProfile(profile, project.id)) {
        co_return session->failWith(profileOfProject(profile, project) +
                                    u" could not be deleted."_s);
    }
    printLine(u"Deleted "_s + profileOfProject(profile, project) + u"."_s);
    co_return 0;
}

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
        co_return session->failWith(profileOfProject(profile, project) +
                                    u" could not be protected."_s);
    }
    printLine(profileOfProject(profile, project) + u" asks for your password before it is shown or "
                                                   u"used."_s);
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
    if (project.isProtected(profile)) {
        const bool verified =
            co_await store.confirm(u"stop protecting "_s + profileOfProject(profile, project));
        if (!verified) {
            co_return fail(platformWords().passwordCheckNotVerified);
        }
        if (!store.setProtected(false, profile, project.id)) {
            co_return session->failWith(profileOfProject(profile, project) +
                                        u" could not be unprotected."_s);
        }
    }
    printLine(profileOfProject(profile, project) + u" is not protected."_s);
    co_return 0;
}
