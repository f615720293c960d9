/*
 * Builds a Store from the desktop's services for the length of one command, and hands it over only
 * once the checks that command needs have passed. Control runs from the directory's project to the
 * keyring's presence, then to the store, and for a profile on to its name and the keyring's state.
 * The factories print nothing: they put the reason in `failure` and return null. Once a session
 * exists, readAllowedText and failWith print their reason themselves.
 */
#include "CommandSession.h"

#include "CommandMessages.h"
#include "CommandOutput.h"
#include "ControlEscapes.h"
#include "DesktopModuleLoader.h"
#include "DesktopServices.h"
#include "PlatformWords.h"
#include "ProjectLookup.h"
#include "TerminalConversation.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Holds nothing but a translation context: strings passed to its tr() are looked up under
// "CommandSession", so changing that name loses their translations.
class CommandSessionText
{
    Q_DECLARE_TR_FUNCTIONS(CommandSession)
};

std::unique_ptr<Store> makeStore()
{
    StoreServices services;
    services.preferences = std::make_unique<XdgPreferenceStore>();
    services.secrets = desktopServices().secretStore();
    // No watcher and no warnings: the command is over before anything it could see change
    // matters, and nobody sees warnings it would compute after each change.
    services.computesWarnings = false;
    services.loginItem =
        std::make_unique<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath());
    services.passwordCheck = std::make_unique<PasswordCheckRunner>(
        desktopServices().passwordCheck(), std::make_unique<TerminalConversation>());
    services.trash = desktopServices().trash();
    // Must come before the next statement, which moves the services, and the preferences with
    // them, into the store.
    PersistedProjects persisted = loadPersistedProjects(*services.preferences);
    return std::make_unique<Store>(std::move(services), std::move(persisted));
}

} // namespace

CommandSession::CommandSession() : m_store(makeStore())
{
    // Said once for each write: the user should know who can read the file now.
    QObject::connect(m_store.get(), &Store::envFileMadePrivate, [](const QString& envPath) {
        // Goes to standard error, so that output a shell or a pipe reads stays free of it.
        printError(
            CommandSessionText::tr("%1 was readable by others; it is now readable by you only.")
                .arg(escapeControls(envPath)));
    });
}

CommandSession::~CommandSession() = default;

std::unique_ptr<CommandSession> CommandSession::forCurrentProject(QString& failure)
{
    // Outside every project the keyring does not matter: that is said first. A damaged list
    // may have lost the project the directory is in, which is then what the user needs to know.
    if (!::currentProject()) {
        failure = notInsideProjectMessage();
        return nullptr;
    }
    // Asked before the session is made, because making its store already fetches the desktop's
    // secret store.
    if (const std::optional<QString> absent = keyringAbsenceMessage()) {
        failure = *absent;
        return nullptr;
    }
    auto session = std::make_unique<CommandSession>();
    // The store loaded the list itself after the first lookup, so the project is looked for again
    // there. Callers dereference currentProject() on the strength of this check.
    if (!session->currentProject()) {
        failure = notInsideProjectMessage();
        return nullptr;
    }
    return session;
}

std::unique_ptr<CommandSession> CommandSession::forProfile(const QString& profile, QString& failure)
{
    std::unique_ptr<CommandSession> session = forCurrentProject(failure);
    if (!session) {
        return nullptr;
    }
    const Project project = *session->currentProject();
    // The name is checked before the keyring's state: with a mistyped name and a closed keyring,
    // the user reads about the name.
    if (!project.profiles.contains(profile)) {
        failure = noProfileMessage(profile, project);
        return nullptr;
    }
    if (const std::optional<QString> problem = session->keyringProblem()) {
        failure = *problem;
        return nullptr;
    }
    return session;
}

std::optional<Project> CommandSession::currentProject() const
{
    return containingProject(QDir::currentPath(), m_store->projects());
}

// The strings are taken by value because the coroutine may suspend at the password question, when
// a caller's temporaries could be gone. The session itself is not copied and has to outlive the
// task. The directory must be in a project, since the first line dereferences it unchecked.
QCoro::Task<std::optional<QString>> CommandSession::readAllowedText(QString profile,
                                                                    QString actionPhrase)
{
    const Project project = *currentProject();
    const bool authorized = co_await m_store->authorizeProfile(profile, project.id, actionPhrase);
    if (!authorized) {
        fail(platformWords().passwordCheckNotVerified);
        co_return std::nullopt;
    }
    ProfileRead read = m_store->readProfile(project.id, profile);
    if (!read.text) {
        failWith(noTextMessage(read, profile, project));
    }
    // Serves both outcomes: the text, or none after the line above printed why.
    co_return std::move(read.text);
}

std::optional<QString> CommandSession::keyringProblem() const
{
    const KeyringState state = m_store->keyringState();
    if (state == KeyringState::open) {
        return std::nullopt;
    }
    return keyringMessage(state);
}

int CommandSession::failWith(const QString& otherwise) const
{
    if (const std::optional<ProjectListWriteFailure>& unsaved =
            m_store->projectListWriteFailure()) {
        return fail(projectListWriteFailureMessage(*unsaved));
    }
    return fail(keyringProblem().value_or(otherwise));
}
