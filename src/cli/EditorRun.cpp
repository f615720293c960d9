#include "EditorRun.h"

#include "CallerSignals.h"
#include "EditorProcesses.h"
#include "EditorSignals.h"
#include "KnownEditors.h"

#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class EditorRunText
{
    Q_DECLARE_TR_FUNCTIONS(EditorRun)
};

// Long enough for an editor to save its swap file and restore the terminal.
constexpr auto gracePeriod = 3s;
constexpr auto endCheckInterval = 20ms;

// The editor picked once with select-editor, as sensible-editor reads it back: one line
// SELECTED_EDITOR="<path>". Only a plain path is taken; the file is never read as shell words.
std::optional<QString> selectedEditor()
{
    QFile file(QDir::homePath() + u"/.selected_editor"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    static const QRegularExpression line(uR"re(^SELECTED_EDITOR="(/[A-Za-z0-9._+/-]+)"\s*$)re"_s,
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.read(64 * 1024)));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1);
}

// The editor a user has chosen, as git and most terminal tools pick it. Without $VISUAL and
// $EDITOR, the choice sensible-editor would make is made here, so that a known editor behind
// it is started without its side files; sensible-editor itself is left for what it finds else.
QString editorCommand()
{
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const QString chosen = qEnvironmentVariable(variable);
        if (!chosen.trimmed().isEmpty()) {
            return chosen;
        }
    }
    if (const std::optional<QString> selected = selectedEditor()) {
        return *selected;
    }
    for (const QString& fallback : {u"editor"_s, u"sensible-editor"_s}) {
        if (!QStandardPaths::findExecutable(fallback).isEmpty()) {
            return fallback;
        }
    }
    return u"vi"_s;
}

// Ran as the shell would run it, the file as an argument of its own: $EDITOR may hold options
// ("code --wait") and the path is never read as shell words.
void startEditor(QProcess& editor, const QString& command, const QString& filePath,
                 const CallerSignals& callerSignals)
{
    editor.setProgram(u"/bin/sh"_s);
    editor.setArguments(
        {u"-c"_s, KnownEditors::withoutSideFiles(command) + u" \"$1\""_s, u"editor"_s, filePath});
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The editor gets the caller's signals back: this process ignores Ctrl-C meanwhile, and
    // the keyring library had SIGPIPE ignored.
    editor.setChildProcessModifier([&callerSignals] { callerSignals.restore(); });
    editor.start();
}

// The signal that ended the editor. The shell between reports an editor's death by signal n
// as its own status 128 + n; an editor exiting with such a status by itself does so for that
// signal too (as vim and less do after Ctrl-C).
std::optional<int> endingSignal(const QProcess& editor)
{
    if (editor.exitStatus() != QProcess::NormalExit) {
        return editor.exitCode();
    }
    const int signo = editor.exitCode() - 128;
    if (signo > 0 && signo < NSIG && ::sigabbrev_np(signo)) {
        return signo;
    }
    return std::nullopt;
}

// Why the editor's run gave nothing to save; none when it ended well.
std::optional<QString> editorFailure(const QProcess& editor)
{
    if (editor.error() == QProcess::FailedToStart) {
        return EditorRunText::tr(
            "quorvel edit: the editor could not be started; nothing was saved.");
    }
    if (const std::optional<int> signo = endingSignal(editor)) {
        return EditorRunText::tr("quorvel edit: the editor was ended by %1; nothing was saved.")
            .arg(signalName(*signo));
    }
    if (editor.exitCode() != 0) {
        return EditorRunText::tr(
                   "quorvel edit: the editor exited with status %1; nothing was saved.")
            .arg(editor.exitCode());
    }
    return std::nullopt;
}

bool haveEnded(const QList<EditorProcesses::Process>& processes)
{
    return std::all_of(processes.cbegin(), processes.cend(), &EditorProcesses::hasEnded);
}

// The editor's children may outlive the shell that started them by a moment.
QCoro::Task<> waitUntilEnded(QList<EditorProcesses::Process> processes)
{
    const auto killAt = std::chrono::steady_clock::now() + gracePeriod;
    bool killed = false;
    while (!haveEnded(processes)) {
        if (!killed && std::chrono::steady_clock::now() >= killAt) {
            EditorProcesses::signalAll(processes, SIGKILL);
            killed = true;
        }
        co_await QCoro::sleepFor(endCheckInterval);
    }
}

} // namespace

QString signalName(int signo)
{
    const char* abbreviation = ::sigabbrev_np(signo);
    return abbreviation ? u"SIG"_s + QString::fromLatin1(abbreviation)
                        : EditorRunText::tr("signal %1").arg(signo);
}

QCoro::Task<EditorRun> runEditor(QString filePath, const CallerSignals& callerSignals,
                                 const EditorSignals& editorSignals)
{
    QProcess editor;
    startEditor(editor, editorCommand(), filePath, callerSignals);
    QList<EditorProcesses::Process> ending;
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, &editor,
                     [&] { EditorProcesses::signalAll(ending, SIGKILL); });
    std::optional<QSocketNotifier> endAsked;
    if (editorSignals.descriptor() >= 0) {
        endAsked.emplace(editorSignals.descriptor(), QSocketNotifier::Read);
        QObject::connect(&*endAsked, &QSocketNotifier::activated, &editor, [&] {
            endAsked->setEnabled(false);
            ending = EditorProcesses::tree(static_cast<pid_t>(editor.processId()));
            EditorProcesses::signalAll(ending, editorSignals.endingSignal());
            killer.start(gracePeriod);
        });
    }
    co_await qCoro(editor).waitForFinished(-1);
    killer.stop();
    if (endAsked) {
        endAsked->setEnabled(false);
    }
    if (editorSignals.endingSignal() != 0) {
        co_await waitUntilEnded(ending);
        co_return EditorRun{EditorRunText::tr("nothing was saved."), editorSignals.endingSignal()};
    }
    co_return EditorRun{editorFailure(editor), 0};
}
