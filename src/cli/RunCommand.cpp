#include "RunCommand.h"

#include "CallerSignals.h"
#include "CliLog.h"
#include "CommandEnvironment.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandUsage.h"
#include "ControlEscapes.h"
#include "DesktopModuleLoader.h"
#include "DesktopServices.h"
#include "DotEnv.h"
#include "PlatformWords.h"
#include "ProfileStorage.h"
#include "ProjectLookup.h"
#include "TerminalConversation.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

class RunCommandText
{
    Q_DECLARE_TR_FUNCTIONS(RunCommand)
};

// The descriptors open right now, as the caller handed them to us.
std::unordered_set<int> openDescriptors()
{
    std::unordered_set<int> descriptors;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        return descriptors;
    }
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && descriptor != own) {
            descriptors.insert(static_cast<int>(descriptor));
        }
    }
    ::closedir(folder);
    return descriptors;
}

// The command inherits what the caller gave us and nothing that the keyring or PAM left open.
void closeOwnDescriptorsOnExec(const std::unordered_set<int>& inherited)
{
    for (const int descriptor : openDescriptors()) {
        if (inherited.contains(descriptor)) {
            continue;
        }
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0) {
            ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

PasswordCheckOutcome checkPassword(const QString& reason)
{
    TerminalConversation conversation;
    return desktopServices().passwordCheck()->confirm(reason, conversation);
}

// A wrong password and a prompt that was called off (or that had no terminal to appear on) are
// told apart: the first may be worth another try, the second was the user's own choice.
QString passwordCheckRefusalMessage(PasswordCheckOutcome outcome)
{
    return outcome == PasswordCheckOutcome::failed ? platformWords().passwordCheckFailed
                                                   : platformWords().passwordCheckCancelled;
}

// What Linux lets exec pass on. One argument or NAME=VALUE may hold 32 pages, its final NUL
// included; all of them together, with a pointer each, a quarter of the stack limit, never less
// than those 32 pages and never more than 6 MiB (three quarters of the kernel's 8 MiB).
struct ExecLimits
{
    std::size_t perString = 0;
    std::size_t total = 0;
};

ExecLimits execLimits()
{
    const auto perString = 32 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t total = 6 * 1024 * 1024;
    rlimit stack = {};
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
        total = std::min<std::size_t>(total, stack.rlim_cur / 4);
    }
    return {perString, std::max(total, perString)};
}

// 131072 as "131 072": the sizes in these lines are read, not parsed.
QString grouped(std::size_t number)
{
    QString digits = QString::number(number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u' ');
    }
    return digits;
}

std::size_t execSize(const char* string)
{
    return std::strlen(string) + 1;
}

// What exec would refuse with E2BIG, said before anything starts, with the variable it is
// about: the system's own words name only the command.
std::optional<QString> sizeRefusal(char** command, char** entries,
                                   const QHash<QString, QString>& variables)
{
    const ExecLimits limits = execLimits();
    QString largestName;
    std::size_t nameSize = 0;
    std::size_t largestValue = 0;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        // Left out of the environment, as CommandEnvironment has it.
        if (it.key().contains(QChar(0)) || it.value().contains(QChar(0))) {
            continue;
        }
        const auto name = static_cast<std::size_t>(it.key().toUtf8().size());
        const auto value = static_cast<std::size_t>(it.value().toUtf8().size());
        const std::size_t largest = nameSize + largestValue;
        if (largestName.isEmpty() || name + value > largest ||
            (name + value == largest && it.key() < largestName)) {
            largestName = it.key();
            nameSize = name;
            largestValue = value;
        }
    }
    if (!largestName.isEmpty() && nameSize + 1 + largestValue + 1 > limits.perString) {
        return RunCommandText::tr(
                   "quorvel run: %1 is %2 bytes, more than the %3 its value may have: the "
                   "system passes at most %4 bytes for one variable, its name included; "
                   "nothing ran.")
            .arg(escapeControls(largestName), grouped(largestValue),
                 grouped(limits.perString - nameSize - 2), grouped(limits.perString - 1));
    }

    // The program's path is copied too; the one PATH finds is not known yet. Each argument
    // reached this process, so each fits alone.
    std::size_t total = execSize(command[0]);
    for (char** word = command; *word; ++word) {
        total += execSize(*word) + sizeof(char*);
    }
    for (char** entry = entries; *entry; ++entry) {
        total += execSize(*entry) + sizeof(char*);
    }
    if (total <= limits.total) {
        return std::nullopt;
    }
    const QString largest =
        largestName.isEmpty()
            ? QString()
            : RunCommandText::tr("; the largest variable of the profile is %1 (%2 bytes)")
                  .arg(escapeControls(largestName), grouped(largestValue));
    return RunCommandText::tr(
               "quorvel run: the command's arguments and environment come to %1 bytes, more "
               "than the %2 the system passes to a program%3; nothing ran.")
        .arg(grouped(total), grouped(limits.total), largest);
}

// A start that failed for the size after all, by what the check above cannot know: the path
// PATH found, or the interpreter line of a script.
QString tooBigAfterAll()
{
    return RunCommandText::tr(
               "quorvel run: the command's arguments and environment are more than the %1 "
               "bytes the system passes to a program; nothing ran.")
        .arg(grouped(execLimits().total));
}

// Starts the command as execvp would after setting each variable: glibc's execvpe searches the
// PATH of this process, not the one it hands on, so that one has to be the command's too.
void execute(char** command, CommandEnvironment& environment)
{
    if (const char* path = environment.value("PATH")) {
        ::setenv("PATH", path, 1);
    }
    ::execvpe(command[0], command, environment.entries());
}

} // namespace

int runCommand(int argc, char* argv[])
{
    const CallerSignals callerSignals;
    const std::unordered_set<int> inherited = openDescriptors();
    if (argc < 1) {
        return fail(usageText());
    }

    // run takes no options of its own: a "--" before the profile only ends quorvel's, as it
    // would before a profile called "-x" ("run -- -- cmd" runs cmd with the profile "--").
    if (std::strcmp(argv[0], "--") == 0) {
        ++argv;
        if (--argc < 1) {
            return fail(usageText());
        }
    }
    const QString profile = QString::fromLocal8Bit(argv[0]);
    char** command = argv + 1;
    int commandSize = argc - 1;
    if (commandSize > 0 && std::strcmp(command[0], "--") == 0) {
        ++command;
        --commandSize;
    }
    if (commandSize == 0) {
        return fail(RunCommandText::tr("quorvel run %1 needs a command\n\n%2")
                        .arg(escapeControls(profile), usageText()));
    }

    const std::optional<Project> project = currentProject();
    if (!project) {
        return fail(notInsideProjectMessage());
    }
    if (!project->profiles.contains(profile)) {
        return fail(noProfileMessage(profile, *project));
    }

    // Before the keyring library is used, so that it never gets to print its own complaint.
    if (const std::optional<QString> absent = keyringAbsenceMessage()) {
        return fail(*absent);
    }
    const std::unique_ptr<SecretStore> secrets = desktopServices().secretStore();
    const ProfileRead read = ProfileStorage::readProfile(*secrets, *project, profile);
    if (read.keyring != KeyringState::open) {
        return fail(keyringMessage(read.keyring));
    }
    if (read.isNotText()) {
        return fail(RunCommandText::tr("%1; nothing ran.").arg(notTextMessage(profile)));
    }
    if (!read.text) {
        return fail(noProfileMessage(profile, *project));
    }
    const QString& text = *read.text;

    const QString program = QString::fromLocal8Bit(command[0]);
    if (project->isProtected(profile)) {
        const PasswordCheckOutcome outcome =
            checkPassword(RunCommandText::tr("run %1 with \u201C%2\u201D of %3")
                              .arg(program, profile, project->name));
        if (outcome != PasswordCheckOutcome::verified) {
            return fail(passwordCheckRefusalMessage(outcome));
        }
    }

    const QHash<QString, QString> variables = DotEnv::parse(text);
    CommandEnvironment environment(environ, variables);
    if (const std::optional<QString> refusal =
            sizeRefusal(command, environment.entries(), variables)) {
        return fail(*refusal);
    }
    closeOwnDescriptorsOnExec(inherited);
    callerSignals.restore();
    qCDebug(cliLog, "run: replacing this process with the command, %lld variables of %s added",
            qlonglong(variables.size()), qPrintable(escapeControls(profile)));
    execute(command, environment);
    const int error = errno;
    if (error == E2BIG) {
        return fail(tooBigAfterAll());
    }
    return fail(RunCommandText::tr("quorvel: %1: %2")
                    .arg(escapeControls(program), QString::fromLocal8Bit(std::strerror(error))));
}
