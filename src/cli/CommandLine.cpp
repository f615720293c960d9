#include "CommandLine.h"

#include "CliLog.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandTable.h"
#include "ProjectLookup.h"
#include "RunCommand.h"

#include <QCoreApplication>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

class CommandLineText
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

bool isOneOf(const char* word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words) {
        if (std::strcmp(word, candidate) == 0) {
            return true;
        }
    }
    return false;
}

// The options Qt reads for itself, which a session manager passes when it restarts the tray
// (-session) and a user may give it (-platform, -style, ...): they belong to the application.
// The desktop entries start it with no argument at all.
bool isApplicationOption(const char* argument)
{
    if (argument[0] != '-') {
        return false;
    }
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
    const bool isOption = typed.startsWith(u'-');
    const std::optional<QString> meant = closestCommandWord(typed);
    const QString name = quotedName(typed);
    if (meant) {
        const QString guess = quotedName(*meant);
        return fail(
            isOption
                ? CommandLineText::tr("quorvel: unknown option %1; did you mean %2? See quorvel "
                                      "help")
                      .arg(name, guess)
                : CommandLineText::tr("quorvel: unknown command %1; did you mean %2? See "
                                      "quorvel help")
                      .arg(name, guess));
    }
    return fail(
        isOption ? CommandLineText::tr("quorvel: unknown option %1; see quorvel help").arg(name)
                 : CommandLineText::tr("quorvel: unknown command %1; see quorvel help").arg(name));
}

// A project read whole from a damaged list is listed all the same, and the damage named.
int listProfiles()
{
    const std::optional<QString> damage = projectListReadProblem();
    const std::optional<Project> project = currentProject();
    if (!project) {
        return fail(notInsideProjectMessage());
    }
    printProfiles(*project);
    if (damage) {
        printError(*damage);
    }
    return 0;
}

// A command that works on the store runs in an event loop: the presence check answers on it.
int runInEventLoop(int argc, char* argv[], TerminalCommand command)
{
    // Qt gets no arguments to read its own options from: they are the command's.
    int applicationArgc = 1;
    const QCoreApplication application(applicationArgc, argv);
    QStringList words;
    for (int i = 2; i < argc; ++i) {
        words.append(QString::fromLocal8Bit(argv[i]));
    }

    std::optional<int> status;
    QCoro::Task<int> running = command(std::move(words));
    const QCoro::Task<> finishing = running.then([&status](int result) {
        status = result;
        QCoreApplication::exit(result);
    });
    if (!status) {
        QCoreApplication::exec();
    }
    return status.value_or(1);
}

// The word as typed when it names a command, never anything else the user typed: a mistyped
// first word may be a secret pasted into the wrong place.
QByteArray commandName(const char* word)
{
    if (findCommand(word) ||
        isOneOf(word, {"list", "run", "help", "--help", "-h", "--version", "-V"})) {
        return QByteArray(word);
    }
    return QByteArrayLiteral("(not a command word)");
}

std::optional<int> dispatch(int argc, char* argv[])
{
    if (const TerminalCommand command = findCommand(argv[1])) {
        return checkedOutput(runInEventLoop(argc, argv, command));
    }
    if (isApplicationOption(argv[1])) {
        return std::nullopt;
    }
    if (!isOneOf(argv[1], {"list", "run", "help", "--help", "-h", "--version", "-V"})) {
        return unknownCommand(argv[1]);
    }
    if (isOneOf(argv[1], {"--version", "-V"})) {
        printLine(u"quorvel "_s + QStringLiteral(QUORVEL_VERSION));
        return checkedOutput(0);
    }
    if (std::strcmp(argv[1], "list") == 0) {
        return checkedOutput(listProfiles());
    }
    if (std::strcmp(argv[1], "run") == 0) {
        return runCommand(argc - 2, argv + 2);
    }
    printLine(helpText());
    return checkedOutput(0);
}

} // namespace

std::optional<int> handleCommandLine(int argc, char* argv[])
{
    if (argc < 2) {
        return std::nullopt;
    }
    const QByteArray name = commandName(argv[1]);
    qCDebug(cliLog, "command line: first word %s", name.constData());
    const std::optional<int> status = dispatch(argc, argv);
    if (status) {
        qCDebug(cliLog, "command %s ended with status %d", name.constData(), *status);
    } else {
        qCDebug(cliLog, "no command: the application starts");
    }
    return status;
}
