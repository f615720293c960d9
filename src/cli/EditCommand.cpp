#include "EditCommand.h"

#include "CallerSignals.h"
#include "CommandArguments.h"
#include "CommandLine.h"
#include "CommandMessages.h"
#include "CommandSession.h"
#include "CommandTable.h"
#include "ControlEscapes.h"
#include "EditorSignals.h"
#include "PlatformWords.h"
#include "PrivateEditFolder.h"
#include "Utf8.h"

#include <QCoro/QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The editor a user has chosen, as git and most terminal tools pick it.
QString editorCommand()
{
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const QString chosen = qEnvironmentVariable(variable);
        if (!chosen.trimmed().isEmpty())
            return chosen;
    }
    if (!QStandardPaths::findExecutable(u"sensible-editor"_s).isEmpty())
        return u"sensible-editor"_s;
    return u"vi"_s;
}

// The file's name shows in the editor and picks its syntax; the profile's name is all the user
// knows the text by, but only its plain characters are safe in a file name.
QString editedFileName(const QString& profile)
{
    QString name;
    for (const QChar c : profile.left(60)) {
        const bool plain = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
        name += plain ? c : u'_';
    }
    return (name.isEmpty() ? u"profile"_s : name) + u".env"_s;
}

QString envEditsRefusal(const Project& project)
{
    return escapeControls(project.name) +
           u"/.env holds edits that no profile has; add --keep-edits to leave .env as it is, or "
           u"--discard-edits to replace them."_s;
}

// Ran as the shell would run it, the file as an argument of its own: $EDITOR may hold options
// ("code --wait") and the path is never read as shell words.
void startEditor(QProcess& editor, const QString& command, const QString& filePath,
                 const CallerSignals& callerSignals)
{
    editor.setProgram(u"/bin/sh"_s);
    editor.setArguments({u"-c"_s, command + u" \"$1\""_s, u"editor"_s, filePath});
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The editor gets the caller's signals back: this process ignores Ctrl-C meanwhile, and
    // the keyring library had SIGPIPE ignored.
    editor.setChildProcessModifier([&callerSignals] { callerSignals.restore(); });
    editor.start();
}

// Why the editor's run gave nothing to save; none when it ended well.
std::optional<QString> editorFailure(const QProcess& editor)
{
    if (editor.error() == QProcess::FailedToStart)
        return u"quorvel edit: the editor could not be started; nothing was saved."_s;
    if (editor.exitStatus() != QProcess::NormalExit)
        return u"quorvel edit: the editor was ended by a signal; nothing was saved."_s;
    if (editor.exitCode() != 0)
        return u"quorvel edit: the editor exited with status "_s +
               QString::number(editor.exitCode()) + u"; nothing was saved."_s;
    return std::nullopt;
}

struct EditOutcome
{
    std::optional<QString> text;
    QString failure;
};

EditOutcome editedText(const PrivateEditFolder& folder)
{
    const std::optional<QByteArray> bytes = folder.readFile();
    if (!bytes)
        return {std::nullopt, u"quorvel edit: the edited file is gone or can't be read; nothing "
                              u"was saved."_s};
    std::optional<QString> text = decodeUtf8(*bytes);
    if (!text)
        return {std::nullopt, u"quorvel edit: the edited text is not UTF-8; nothing was saved."_s};
    return {std::move(text), QString()};
}

// The text the user left in the editor, or the line that says why there is nothing to save.
// The folder goes before anything else happens, whatever the editor did.
QCoro::Task<EditOutcome> editInEditor(QString profile, QString text,
                                      const CallerSignals& callerSignals)
{
    QString failure;
    const std::unique_ptr<PrivateEditFolder> folder =
        PrivateEditFolder::create(editedFileName(profile), text.toUtf8(), failure);
    if (!folder)
        co_return EditOutcome{std::nullopt, failure};
    const EditorSignals signalsWhileEditing(folder->folderPath().constData());
    QProcess editor;
    startEditor(editor, editorCommand(), folder->filePath(), callerSignals);
    co_await qCoro(editor).waitForFinished(-1);
    const std::optional<QString> failed = editorFailure(editor);
    EditOutcome edited = failed ? EditOutcome{std::nullopt, *failed} : editedText(*folder);
    // Before the signals are handled as usual again: a SIGTERM then leaves nothing behind.
    PrivateEditFolder::removeFolder(folder->folderPath().constData());
    co_return edited;
}

struct EnvChoice
{
    bool keepEdits = false;
    bool discardEdits = false;

    bool isMade() const { return keepEdits || discardEdits; }
};

// Stores the edited text; .env follows an active profile unless it holds edits that no profile
// has and the user did not say to replace them.
int saveEdited(CommandSession& session, const Project& project, const QString& profile,
               const QString& text, EnvChoice choice)
{
    Store& store = session.store();
    // The project as it is now: .env may have been changed while the editor was open.
    const std::optional<Project> now = store.project(project.id);
    if (!now || !now->profiles.contains(profile))
        return fail(profileOfProject(profile, project) +
                    u" was removed meanwhile; nothing was saved."_s);
    const bool active = now->active == profile;
    const bool envEdited = active && store.hasUnsavedEnvEdits(project.id);
    const ActiveEnvFile envFile =
        envEdited && !choice.discardEdits ? ActiveEnvFile::keep : ActiveEnvFile::rewrite;
    if (!store.saveProfile(text, profile, project.id, envFile))
        return session.failWith(profileOfProject(profile, project) + u" could not be saved."_s);
    if (envEdited && !choice.isMade())
        return fail(u"Saved "_s + profileOfProject(profile, project) + u"; "_s +
                    escapeControls(project.name) +
                    u"/.env was left as it is: it holds edits that no profile has."_s);
    const bool wroteEnv = active && envFile == ActiveEnvFile::rewrite;
    printLine(
        u"Saved "_s + profileOfProject(profile, project) +
        (wroteEnv ? u" and wrote it to "_s + escapeControls(project.name) + u"/.env."_s : u"."_s));
    return 0;
}

} // namespace

QCoro::Task<int> editCommand(QStringList words)
{
    // Before the keyring library changes any disposition.
    const CallerSignals callerSignals;
    const CommandArguments arguments(words, {{u"--keep-edits"_s, u"--discard-edits"_s}, {}});
    if (const std::optional<QString> misuse = arguments.misuse(1, 1, u"needs one profile"_s))
        co_return usageFailure("edit", *misuse);
    const EnvChoice choice{arguments.has(u"--keep-edits"_s), arguments.has(u"--discard-edits"_s)};
    if (choice.keepEdits && choice.discardEdits)
        co_return usageFailure("edit", u"--keep-edits or --discard-edits, not both"_s);
    const QString profile = arguments.positional().constFirst();

    QString failure;
    const std::unique_ptr<CommandSession> session = CommandSession::forProfile(profile, failure);
    if (!session)
        co_return fail(failure);
    Store& store = session->store();
    const Project project = *session->currentProject();
    // Asked before the editor opens, so that no one types a text that cannot be saved.
    if (!choice.isMade() && project.active == profile && store.hasUnsavedEnvEdits(project.id))
        co_return fail(envEditsRefusal(project));

    const bool authorized = co_await store.authorizeProfile(profile, project.id, u"edit"_s);
    if (!authorized)
        co_return fail(platformWords().presenceNotVerified);
    const std::optional<QString> original = store.readProfile(project.id, profile).text;
    if (!original)
        co_return session->failWith(noProfileMessage(profile, project));

    const EditOutcome edited = co_await editInEditor(profile, *original, callerSignals);
    if (!edited.text)
        co_return fail(edited.failure);
    if (*edited.text == *original) {
        printLine(u"No changes; "_s + profileOfProject(profile, project) + u" stays as it was."_s);
        co_return 0;
    }
    co_return saveEdited(*session, project, profile, *edited.text, choice);
}
