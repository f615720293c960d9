#include "EditCommand.h"

#include "CallerSignals.h"
#include "CommandArguments.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandSession.h"
#include "CommandStart.h"
#include "CommandUsage.h"
#include "ControlEscapes.h"
#include "EditorRun.h"
#include "EditorSignals.h"
#include "PlatformWords.h"
#include "PrivateEditFolder.h"
#include "RegularFile.h"
#include "TerminalQuestion.h"
#include "Utf8.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

class EditCommandText
{
    Q_DECLARE_TR_FUNCTIONS(EditCommand)
};

const QString fromFileOption = u"--from-file"_s;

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
    return EditCommandText::tr(
               "%1/.env holds edits that no profile has; add --keep-edits to leave .env as "
               "it is, or --discard-edits to replace them.")
        .arg(escapeControls(project.name));
}

// A word the shell reads back as it is, for a command the user copies.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_./:=+-]+$"_s);
    if (plain.match(word).hasMatch()) {
        return word;
    }
    return u"'"_s + QString(word).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
}

// What the edit began from: the stored text, and where the profile stood among the others.
struct EditStart
{
    QByteArray storedBytes;
    QStringList profiles;
    // What the editor was given: the stored text, or a kept text the user asked for.
    QByteArray editorBytes;
};

QStringList namesBefore(const QStringList& profiles, const QString& profile)
{
    return profiles.mid(0, std::max<qsizetype>(0, profiles.indexOf(profile)));
}

// A rename keeps a profile's place and a new profile is appended, so a name that now stands
// before the profile and did not when the edit began is the trace of a rename: of this profile,
// its name then given to another, or of one before it. Which one cannot be told, so either
// counts as a change; a profile renamed away is simply gone.
bool isStillInPlace(const EditStart& start, const Project& now, const QString& profile)
{
    const QStringList before = namesBefore(start.profiles, profile);
    const QStringList nowBefore = namesBefore(now.profiles, profile);
    return std::all_of(nowBefore.cbegin(), nowBefore.cend(),
                       [&](const QString& name) { return before.contains(name); });
}

bool isUnchanged(const EditStart& start, const ProfileRead& stored)
{
    return stored.keyring == KeyringState::open && stored.text &&
           stored.text->toUtf8() == start.storedBytes;
}

// The end of a line that says why the text was not saved: where it is kept, and the command
// that saves it.
QString keptText(PrivateEditFolder& folder, const QByteArray& bytes, const QString& profile,
                 const QString& purpose)
{
    if (!folder.keep(bytes)) {
        return EditCommandText::tr(
            " Your text could not be kept: its private folder could not be written.");
    }
    const QString path = shellWord(folder.filePath());
    const QString name =
        profile.isNull() ? u"<profile>"_s
                         : (profile.startsWith(u'-') ? u"-- "_s : QString()) + shellWord(profile);
    return escapeControls(EditCommandText::tr(" Your text is kept in %1; %2: quorvel edit %3 %4 %5")
                              .arg(folder.filePath(), purpose, fromFileOption, path, name));
}

// Why the save found the profile no longer the one the edit began with.
QString conflictLine(const GuardedSave& save, const EditStart& start, const Project& project,
                     const QString& profile, PrivateEditFolder& folder, const QByteArray& bytes)
{
    const QString ofProject = profileOfProject(profile, project);
    if (!save.project) {
        return EditCommandText::tr(
                   "%1 was removed elsewhere while you edited %2; nothing was saved.")
                   .arg(escapeControls(project.name), quotedName(profile)) +
               keptText(folder, bytes, QString(), EditCommandText::tr("to save it into a profile"));
    }
    if (!save.project->profiles.contains(profile) ||
        (save.stored.keyring == KeyringState::open && !save.stored.text)) {
        return EditCommandText::tr(
                   "%1 was deleted or renamed elsewhere while you edited it; nothing was "
                   "saved.")
                   .arg(ofProject) +
               keptText(folder, bytes, QString(), EditCommandText::tr("to save it into a profile"));
    }
    if (save.stored.keyring != KeyringState::open) {
        return keyringMessage(save.stored.keyring) +
               keptText(folder, bytes, profile, EditCommandText::tr("then, to save it"));
    }
    if (!isUnchanged(start, save.stored)) {
        return EditCommandText::tr(
                   "%1 was changed elsewhere while you edited it; nothing was saved.")
                   .arg(ofProject) +
               keptText(folder, bytes, profile, EditCommandText::tr("to save it over that change"));
    }
    return EditCommandText::tr(
               "A profile of %1 was renamed elsewhere while you edited %2, so it may not be "
               "the same profile any more; nothing was saved.")
               .arg(escapeControls(project.name), quotedName(profile)) +
           keptText(
               folder, bytes, profile,
               EditCommandText::tr("to save it into %1 all the same").arg(quotedName(profile)));
}

struct EnvChoice
{
    bool keepEdits = false;
    bool discardEdits = false;

    bool isMade() const { return keepEdits || discardEdits; }
};

// What the user left, and where it is kept should it not be saved.
struct Typed
{
    PrivateEditFolder& folder;
    QByteArray bytes;
};

// Stores the edited text when the profile is still the one the edit began with; .env follows
// an active profile unless it holds edits that no profile has and the user did not say to
// replace them. What cannot be saved is kept.
int saveEdited(CommandSession& session, const EditStart& start, const Project& project,
               const QString& profile, const QString& text, EnvChoice choice, const Typed& typed)
{
    Store& store = session.store();
    // .env as it is when the text is stored: it may have been changed while the editor was open.
    bool envEdited = false;
    bool active = false;
    const GuardedSave save = store.saveProfileIf(
        text, profile, project.id,
        [&](const Project& now, const ProfileRead& stored) -> std::optional<ActiveEnvFile> {
            if (!isUnchanged(start, stored) || !isStillInPlace(start, now, profile)) {
                return std::nullopt;
            }
            active = now.active == profile;
            envEdited = active && store.hasUnsavedEnvEdits(project.id);
            return envEdited && !choice.discardEdits ? ActiveEnvFile::keep : ActiveEnvFile::rewrite;
        });
    if (save.result == GuardedSave::Result::refused) {
        return fail(conflictLine(save, start, project, profile, typed.folder, typed.bytes));
    }
    if (save.result == GuardedSave::Result::listBusy) {
        return fail(
            EditCommandText::tr("Another Quorvel process kept the project list busy; nothing was "
                                "saved.") +
            keptText(typed.folder, typed.bytes, profile, EditCommandText::tr("to save it")));
    }
    if (save.result == GuardedSave::Result::failed) {
        return fail(
            session.keyringProblem().value_or(EditCommandText::tr("%1 could not be saved.")
                                                  .arg(profileOfProject(profile, project))) +
            keptText(typed.folder, typed.bytes, profile, EditCommandText::tr("to save it")));
    }
    if (envEdited && !choice.isMade()) {
        return fail(
            EditCommandText::tr("Saved %1; %2/.env was left as it is: it holds edits that no "
                                "profile has.")
                .arg(profileOfProject(profile, project), escapeControls(project.name)));
    }
    const bool wroteEnv = active && !(envEdited && choice.keepEdits);
    const QString saved = profileOfProject(profile, project);
    printLine(wroteEnv ? EditCommandText::tr("Saved %1 and wrote it to %2/.env.")
                             .arg(saved, escapeControls(project.name))
                       : EditCommandText::tr("Saved %1.").arg(saved));
    return 0;
}

// Why nothing of the editor's run is saved, with the text kept when the editor changed it.
QString unsavedLine(const EditorRun& run, const EditStart& start, const QString& profile,
                    const Typed* typed)
{
    const QString why =
        run.endingSignal != 0
            ? EditCommandText::tr("quorvel edit: ended by %1 while the editor ran; %2")
                  .arg(signalName(run.endingSignal), *run.failure)
            : *run.failure;
    if (!typed || typed->bytes == start.editorBytes) {
        return why;
    }
    return why + keptText(typed->folder, typed->bytes, profile, EditCommandText::tr("to save it"));
}

// An empty profile empties .env too: only on the user's word.
std::optional<QString> emptyTextRefusal(const Project& project, const QString& profile)
{
    const std::optional<bool> agreed = askOnTerminal(
        EditCommandText::tr("Save an empty %1?").arg(profileOfProject(profile, project)));
    if (!agreed) {
        return EditCommandText::tr(
                   "quorvel edit: the editor left %1 empty, and there is no terminal to ask "
                   "whether to save it so; nothing was saved.")
            .arg(profileOfProject(profile, project));
    }
    if (!*agreed) {
        return EditCommandText::tr("Nothing was saved; %1 stays as it was.")
            .arg(profileOfProject(profile, project));
    }
    return std::nullopt;
}

// The text the edit starts from: the stored one, or a kept one the user names.
std::optional<QByteArray> editorBytes(const CommandArguments& arguments, const QString& storedText,
                                      QString& failure)
{
    const std::optional<QString> from = arguments.value(fromFileOption);
    if (!from) {
        return storedText.toUtf8();
    }
    std::optional<QByteArray> bytes = RegularFile::read(*from);
    if (!bytes) {
        failure = EditCommandText::tr("quorvel edit: can't read %1 as a file; nothing was opened.")
                      .arg(escapeControls(*from));
    }
    return bytes;
}

// The edit is over: a signal that asked for the end meanwhile ends this process now.
int finished(const EditorSignals& editorSignals, int status)
{
    if (editorSignals.endingSignal() != 0) {
        EditorSignals::endBy(editorSignals.endingSignal());
    }
    return status;
}

} // namespace

QCoro::Task<int> editCommand(QStringList words)
{
    // Before the keyring library changes any disposition.
    const CallerSignals callerSignals;
    const CommandArguments arguments(words,
                                     {{u"--keep-edits"_s, u"--discard-edits"_s}, {fromFileOption}});
    const std::optional<QString> named = namedProfile("edit", arguments);
    if (!named) {
        co_return 1;
    }
    const EnvChoice choice{arguments.has(u"--keep-edits"_s), arguments.has(u"--discard-edits"_s)};
    if (choice.keepEdits && choice.discardEdits) {
        co_return usageFailure("edit",
                               EditCommandText::tr("--keep-edits or --discard-edits, not both"));
    }
    const QString profile = *named;

    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    Store& store = session->store();
    const Project project = *session->currentProject();
    // Asked before the editor opens, so that no one types a text that cannot be saved.
    if (!choice.isMade() && project.active == profile && store.hasUnsavedEnvEdits(project.id)) {
        co_return fail(envEditsRefusal(project));
    }

    const bool authorized =
        co_await store.authorizeProfile(profile, project.id, EditCommandText::tr("edit"));
    if (!authorized) {
        co_return fail(platformWords().passwordCheckNotVerified);
    }
    const ProfileRead read = store.readProfile(project.id, profile);
    // Bytes that are not UTF-8 cannot be handed over as text and saved back unchanged.
    if (read.isNotText()) {
        co_return session->failWith(
            EditCommandText::tr("%1; nothing was opened.").arg(notTextMessage(profile)));
    }
    const std::optional<QString>& original = read.text;
    if (!original) {
        co_return session->failWith(noProfileMessage(profile, project));
    }
    QString failure;
    const std::optional<QByteArray> startBytes = editorBytes(arguments, *original, failure);
    if (!startBytes) {
        co_return fail(failure);
    }
    const EditStart start{original->toUtf8(), project.profiles, *startBytes};

    // Before the folder exists: a signal then never leaves the text behind unsaid.
    const EditorSignals editorSignals;
    std::unique_ptr<PrivateEditFolder> folder =
        PrivateEditFolder::create(editedFileName(profile), start.editorBytes, failure);
    if (!folder) {
        co_return finished(editorSignals, fail(failure));
    }
    const EditorRun run = co_await runEditor(folder->filePath(), callerSignals, editorSignals);
    const std::optional<QByteArray> bytes = folder->readFile();
    const std::optional<Typed> typed =
        bytes ? std::optional<Typed>(Typed{*folder, *bytes}) : std::nullopt;
    if (run.failure || run.endingSignal != 0) {
        const QString line = unsavedLine(run, start, profile, typed ? &*typed : nullptr);
        folder.reset();
        co_return finished(editorSignals, fail(line));
    }
    if (!bytes) {
        folder.reset();
        co_return finished(editorSignals,
                           fail(EditCommandText::tr("quorvel edit: the edited file is gone or "
                                                    "can't be read; nothing was saved.")));
    }
    const std::optional<QString> text = decodeUtf8(*bytes);
    if (!text) {
        const QString line =
            EditCommandText::tr("quorvel edit: the edited text is not UTF-8; nothing was saved.") +
            keptText(*folder, *bytes, profile, EditCommandText::tr("once it is UTF-8"));
        folder.reset();
        co_return finished(editorSignals, fail(line));
    }
    int status = 0;
    if (text->toUtf8() == start.storedBytes) {
        printLine(EditCommandText::tr("No changes; %1 stays as it was.")
                      .arg(profileOfProject(profile, project)));
    } else if (const std::optional<QString> refusal =
                   text->isEmpty() ? emptyTextRefusal(project, profile) : std::nullopt) {
        status = fail(*refusal);
    } else {
        status = saveEdited(*session, start, project, profile, *text, choice, *typed);
    }
    folder.reset();
    // A kept text that is now stored, or that the stored text already is, has done its work.
    if (const std::optional<QString> from = arguments.value(fromFileOption); from && status == 0) {
        PrivateEditFolder::removeKept(*from);
    }
    co_return finished(editorSignals, status);
}
