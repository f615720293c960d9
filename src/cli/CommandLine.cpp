#include "CommandLine.h"

#include "CliLog.h"
#include "CommandMessages.h"
#include "CommandTable.h"
#include "ControlEscapes.h"
#include "DescriptorWrite.h"
#include "ProjectList.h"
#include "RunCommand.h"
#include "XdgPreferenceStore.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The first error standard output gave, 0 while every line got out. Standard output is one
// per process, and so is what became of it: a command's status depends on it.
int outputError = 0;

// A reader that went away answers EPIPE here instead of ending the process in the middle of
// a command, which may be writing .env; the disposition stays as it is, since an editor or a
// command started later inherits that. The signal the write raised is taken back, unless one
// was pending already.
bool writeToStandardOutput(const QByteArray& bytes)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pending;
    const bool wasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    const bool written = writeAll(STDOUT_FILENO, bytes);
    const int error = errno;
    if (!written && error == EPIPE && !wasPending) {
        const timespec noWait = {};
        ::sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = error;
    return written;
}

// What the command did may have been done, but its output was lost: that is a failure. A
// reader that stopped reading (head, a pager quit early) knows it did, so it is not told.
int checkedOutput(int status)
{
    if (outputError == 0)
        return status;
    if (outputError != EPIPE)
        printError(u"quorvel: could not write the output: "_s +
                   QString::fromLocal8Bit(std::strerror(outputError)));
    return 1;
}

bool isOneOf(const char* word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words) {
        if (std::strcmp(word, candidate) == 0)
            return true;
    }
    return false;
}

// The options Qt reads for itself, which a session manager passes when it restarts the tray
// (-session) and a user may give it (-platform, -style, ...): they belong to the application.
// The desktop entries start it with no argument at all.
bool isApplicationOption(const char* argument)
{
    if (argument[0] != '-')
        return false;
    const char* option = argument[1] == '-' ? argument + 2 : argument + 1;
    return isOneOf(option, {"session",         "platform",    "platformpluginpath",
                            "platformtheme",   "plugin",      "display",
                            "style",           "stylesheet",  "reverse",
                            "qwindowgeometry", "qwindowicon", "qwindowtitle",
                            "geometry",        "name",        "title",
                            "visual",          "ncols",       "cmap",
                            "nograb",          "dograb",      "sync",
                            "widgetcount"});
}

// One line for a first word that is neither a command nor the application's, with the
// command it most likely meant.
int unknownCommand(const char* word)
{
    const QString typed = QString::fromLocal8Bit(word);
    const QString kind = typed.startsWith(u'-') ? u"option"_s : u"command"_s;
    const std::optional<QString> meant = closestCommandWord(typed);
    const QString see = meant ? u"; did you mean "_s + quotedName(*meant) + u"? See quorvel help"_s
                              : u"; see quorvel help"_s;
    return fail(u"quorvel: unknown "_s + kind + u' ' + quotedName(typed) + see);
}

// The folder the shell is in was removed: no path leads to it, so no project contains it.
bool currentFolderIsGone()
{
    char path[PATH_MAX];
    return !::getcwd(path, sizeof path) && errno == ENOENT;
}

bool folderContains(const QString& folder, const QString& directory)
{
    if (directory == folder)
        return true;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return directory.startsWith(prefix);
}

// A project read whole from a damaged list is listed all the same, and the damage named.
int listProfiles()
{
    const std::optional<QString> damage = projectListReadProblem();
    const std::optional<Project> project = currentProject();
    if (!project)
        return fail(notInsideProjectMessage());
    printProfiles(*project);
    if (damage)
        printError(*damage);
    return 0;
}

// A command that works on the store runs in an event loop: the presence check answers on it.
int runInEventLoop(int argc, char* argv[], TerminalCommand command)
{
    // Qt gets no arguments to read its own options from: they are the command's.
    int applicationArgc = 1;
    const QCoreApplication application(applicationArgc, argv);
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));

    std::optional<int> status;
    QCoro::Task<int> running = command(std::move(words));
    const QCoro::Task<> finishing = running.then([&status](int result) {
        status = result;
        QCoreApplication::exit(result);
    });
    if (!status)
        QCoreApplication::exec();
    return status.value_or(1);
}

// The word as typed when it names a command, never anything else the user typed: a mistyped
// first word may be a secret pasted into the wrong place.
QByteArray commandName(const char* word)
{
    if (findCommand(word) ||
        isOneOf(word, {"list", "run", "help", "--help", "-h", "--version", "-V"}))
        return QByteArray(word);
    return QByteArrayLiteral("(not a command word)");
}

std::optional<int> dispatch(int argc, char* argv[])
{
    if (const CommandEntry* entry = findCommand(argv[1]); entry && entry->run)
        return checkedOutput(runInEventLoop(argc, argv, entry->run));
    if (isApplicationOption(argv[1]))
        return std::nullopt;
    if (!isOneOf(argv[1], {"list", "run", "help", "--help", "-h", "--version", "-V"}))
        return unknownCommand(argv[1]);
    if (isOneOf(argv[1], {"--version", "-V"})) {
        printLine(u"quorvel "_s + QStringLiteral(QUORVEL_VERSION));
        return checkedOutput(0);
    }
    if (std::strcmp(argv[1], "list") == 0)
        return checkedOutput(listProfiles());
    if (std::strcmp(argv[1], "run") == 0)
        return runCommand(argc - 2, argv + 2);
    printLine(helpText());
    return checkedOutput(0);
}

} // namespace

void printLine(const QString& line)
{
    printText(line.toUtf8() + '\n');
}

void printText(const QByteArray& text)
{
    // After a failed write nothing more is printed: a later line alone would mislead.
    if (outputError != 0)
        return;
    // Unbuffered, one write at a time: no write is left for exit to fail at unseen.
    if (!writeToStandardOutput(text))
        outputError = errno != 0 ? errno : EIO;
}

void printProfiles(const Project& project)
{
    printLine(escapeControls(project.name));
    for (const QString& profile : project.profiles)
        printLine((project.active == profile ? u"* "_s : u"  "_s) + escapeControls(profile));
}

QString resolvedPath(const QString& path)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved))
        return QFile::decodeName(resolved);
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString usageText()
{
    return QStringLiteral(
        "usage: quorvel list                       profiles of the project you're in (* = active)\n"
        "       quorvel run <profile> -- <cmd\u2026>    run <cmd> with that profile's variables, "
        "without touching .env");
}

QString notInsideProjectMessage()
{
    if (currentFolderIsGone())
        return u"The folder you are in was deleted; change to a project folder and try again."_s;
    if (const std::optional<QString> damage = projectListReadProblem())
        return *damage;
    return u"Not inside a Quorvel project. Add this folder with \u201Cquorvel add\u201D or "_s
           u"from the Quorvel menu."_s;
}

void printError(const QString& message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

int fail(const QString& message)
{
    printError(message);
    return 1;
}

std::optional<Project> containingProject(const QString& directory, const QList<Project>& projects)
{
    const QString resolvedDirectory = resolvedPath(directory);
    const Project* innermost = nullptr;
    for (const Project& project : projects) {
        if (!folderContains(resolvedPath(project.path), resolvedDirectory))
            continue;
        // The longest stored path wins; on a tie the earlier project.
        if (!innermost || project.path.size() > innermost->path.size())
            innermost = &project;
    }
    if (!innermost)
        return std::nullopt;
    return *innermost;
}

std::optional<Project> currentProject()
{
    const XdgPreferenceStore preferences;
    return containingProject(QDir::currentPath(), loadPersistedProjects(preferences).projects);
}

std::optional<int> handleCommandLine(int argc, char* argv[])
{
    if (argc < 2)
        return std::nullopt;
    const QByteArray name = commandName(argv[1]);
    qCDebug(cliLog, "command line: first word %s", name.constData());
    const std::optional<int> status = dispatch(argc, argv);
    if (status)
        qCDebug(cliLog, "command %s ended with status %d", name.constData(), *status);
    else
        qCDebug(cliLog, "no command: the application starts");
    return status;
}
