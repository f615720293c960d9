#include "RunCommand.h"

#include "CallerSignals.h"
#include "CommandEnvironment.h"
#include "CommandLine.h"
#include "CommandMessages.h"
#include "ControlEscapes.h"
#include "DotEnv.h"
#include "LibsecretSecretStore.h"
#include "PamPresenceCheck.h"
#include "PlatformWords.h"
#include "ProfileStorage.h"
#include "TerminalConversation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

// The descriptors open right now, as the caller handed them to us.
std::unordered_set<int> openDescriptors()
{
    std::unordered_set<int> descriptors;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return descriptors;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && descriptor != own)
            descriptors.insert(static_cast<int>(descriptor));
    }
    ::closedir(folder);
    return descriptors;
}

// The command inherits what the caller gave us and nothing that the keyring or PAM left open.
void closeOwnDescriptorsOnExec(const std::unordered_set<int>& inherited)
{
    for (const int descriptor : openDescriptors()) {
        if (inherited.contains(descriptor))
            continue;
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0)
            ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
}

PresenceOutcome confirmPresence(const QString& reason)
{
    PamPresenceCheck check;
    TerminalConversation conversation;
    return check.confirm(reason, conversation);
}

// A wrong password and a prompt that was called off (or that had no terminal to appear on) are
// told apart: the first may be worth another try, the second was the user's own choice.
QString presenceRefusalMessage(PresenceOutcome outcome)
{
    return outcome == PresenceOutcome::failed ? platformWords().presenceFailed
                                              : platformWords().presenceCancelled;
}

// Starts the command as execvp would after setting each variable: glibc's execvpe searches the
// PATH of this process, not the one it hands on, so that one has to be the command's too.
void execute(char** command, CommandEnvironment& environment)
{
    if (const char* path = environment.value("PATH"))
        ::setenv("PATH", path, 1);
    ::execvpe(command[0], command, environment.entries());
}

} // namespace

int runCommand(int argc, char* argv[])
{
    const CallerSignals callerSignals;
    const std::unordered_set<int> inherited = openDescriptors();
    if (argc < 1)
        return fail(usageText());

    const QString profile = QString::fromLocal8Bit(argv[0]);
    char** command = argv + 1;
    int commandSize = argc - 1;
    if (commandSize > 0 && std::strcmp(command[0], "--") == 0) {
        ++command;
        --commandSize;
    }
    if (commandSize == 0)
        return fail(u"quorvel run "_s + escapeControls(profile) + u" needs a command\n\n"_s +
                    usageText());

    const std::optional<Project> project = currentProject();
    if (!project)
        return fail(notInsideProjectMessage());
    if (!project->profiles.contains(profile))
        return fail(noProfileMessage(profile, *project));

    // Before the keyring library is used, so that it never gets to print its own complaint.
    if (const std::optional<QString> absent = keyringAbsenceMessage())
        return fail(*absent);
    LibsecretSecretStore secrets;
    const ProfileRead read = ProfileStorage::readProfile(secrets, *project, profile);
    if (read.keyring != KeyringState::open)
        return fail(keyringMessage(read.keyring));
    if (read.isNotText())
        return fail(notTextMessage(profile) + u"; nothing ran."_s);
    if (!read.text)
        return fail(noProfileMessage(profile, *project));
    const QString& text = *read.text;

    const QString program = QString::fromLocal8Bit(command[0]);
    if (project->isProtected(profile)) {
        const PresenceOutcome presence = confirmPresence(u"run "_s + program + u" with \u201C"_s +
                                                         profile + u"\u201D of "_s + project->name);
        if (presence != PresenceOutcome::verified)
            return fail(presenceRefusalMessage(presence));
    }

    CommandEnvironment environment(environ, DotEnv::parse(text));
    closeOwnDescriptorsOnExec(inherited);
    callerSignals.restore();
    execute(command, environment);
    const int error = errno;
    return fail(u"quorvel: "_s + escapeControls(program) + u": "_s +
                QString::fromLocal8Bit(std::strerror(error)));
}
