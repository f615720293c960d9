#include "GitQueries.h"

#include <QByteArrayList>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The folders whose .env one git is asked about, each by its path from where git runs.
struct Batch
{
    QByteArray workingFolder;
    QStringList folders;
    QByteArrayList envPaths;
    // Asked in the project's own folder, exactly as if no other project were asked about.
    bool alone = false;
};

Batch aloneBatch(const QString& folder)
{
    return {QFile::encodeName(folder), {folder}, {QByteArrayLiteral(".env")}, true};
}

bool entryExists(const QByteArray& path)
{
    struct stat entry = {};
    return ::lstat(path.constData(), &entry) == 0;
}

std::optional<dev_t> deviceOf(const QByteArray& path)
{
    struct stat entry = {};
    if (::stat(path.constData(), &entry) != 0) {
        return std::nullopt;
    }
    return entry.st_dev;
}

QByteArray parentOf(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : folder.left(slash);
}

// These change where git looks for its repository, or stop the search early.
bool environmentSteersDiscovery()
{
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR",
                             "GIT_CEILING_DIRECTORIES", "GIT_DISCOVERY_ACROSS_FILESYSTEM"}) {
        if (qEnvironmentVariableIsSet(name)) {
            return true;
        }
    }
    return false;
}

enum class Search
{
    noRepository,
    found,
    unsure,
};

// Walks up from a folder with its links resolved, as git does, to the nearest folder holding an
// entry named .git (a directory, or the file of a linked worktree or a submodule). Between the
// folder and that one, git would look at nothing else, so it sees that folder's repository
// whichever of them it starts in. What could make git see otherwise (a folder that may itself
// be a repository's directory, another file system) is unsure, and then git is asked in the
// project's own folder.
Search findRepositoryFolder(const QByteArray& folder, QByteArray& found)
{
    const std::optional<dev_t> device = deviceOf(folder);
    if (!device) {
        return Search::unsure;
    }
    QByteArray current = folder;
    for (;;) {
        const QByteArray prefix = current == "/" ? QByteArray() : current;
        if (entryExists(prefix + "/.git")) {
            found = current;
            return Search::found;
        }
        if (entryExists(prefix + "/HEAD")) {
            return Search::unsure;
        }
        if (current == "/") {
            return Search::noRepository;
        }
        current = parentOf(current);
        if (deviceOf(current) != device) {
            return Search::unsure;
        }
    }
}

QByteArray resolvedPath(const QString& folder)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(folder).constData(), resolved) == nullptr) {
        return {};
    }
    return QByteArray(resolved);
}

// One batch per repository; a folder in no repository needs no git at all.
QList<Batch> batchesByRepository(const QStringList& folders)
{
    QList<Batch> batches;
    const bool steered = environmentSteersDiscovery();
    QHash<QByteArray, qsizetype> batchOfRepository;
    for (const QString& folder : folders) {
        const QByteArray resolved = resolvedPath(folder);
        QByteArray repository;
        const Search search = steered || resolved.isEmpty()
                                  ? Search::unsure
                                  : findRepositoryFolder(resolved, repository);
        if (search == Search::noRepository) {
            continue;
        }
        if (search == Search::unsure) {
            batches.append(aloneBatch(folder));
            continue;
        }
        const QByteArray envPath =
            resolved == repository
                ? QByteArrayLiteral(".env")
                : resolved.mid(repository.size() + (repository == "/" ? 0 : 1)) + "/.env";
        auto known = batchOfRepository.constFind(repository);
        if (known == batchOfRepository.cend()) {
            known = batchOfRepository.insert(repository, batches.size());
            batches.append({repository, {}, {}, false});
        }
        Batch& batch = batches[*known];
        batch.folders.append(folder);
        batch.envPaths.append(envPath);
    }
    return batches;
}

// A file in memory holding the text, read from its start; -1 when none can be made. It is
// never one of the standard descriptors, even when this process was started without them: git
// would otherwise be given one file as both its input and its output.
int memoryFile(const QByteArray& text)
{
    int file = ::memfd_create("git", MFD_CLOEXEC);
    if (file >= 0 && file <= STDERR_FILENO) {
        const int above = ::fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(file);
        file = above;
    }
    if (file < 0) {
        return -1;
    }
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n =
            ::write(file, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(file);
            return -1;
        }
        written += n;
    }
    ::lseek(file, 0, SEEK_SET);
    return file;
}

QByteArray readWhole(int file)
{
    QByteArray text;
    ::lseek(file, 0, SEEK_SET);
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, n);
    }
}

// A git under way, its output going to a file in memory, so that any number can run at once
// and none waits for its output to be read.
struct GitRun
{
    pid_t process = -1;
    int output = -1;
};

GitRun startGit(const QString& gitProgram, const QByteArray& folder, const QByteArrayList& command,
                const QByteArray& input = {})
{
    const QByteArray program = QFile::encodeName(gitProgram);
    std::vector<const char*> arguments{program.constData(), "-C", folder.constData(), "-c",
                                       "core.fsmonitor=false"};
    for (const QByteArray& argument : command) {
        arguments.push_back(argument.constData());
    }
    arguments.push_back(nullptr);

    GitRun run;
    run.output = memoryFile({});
    const int inputFile = memoryFile(input);
    posix_spawn_file_actions_t actions;
    if (run.output < 0 || inputFile < 0 || posix_spawn_file_actions_init(&actions) != 0) {
        for (const int file : {run.output, inputFile}) {
            if (file >= 0) {
                ::close(file);
            }
        }
        return {};
    }
    posix_spawn_file_actions_adddup2(&actions, inputFile, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, run.output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawn(&run.process, program.constData(), &actions, nullptr,
                                  const_cast<char* const*>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(inputFile);
    if (error != 0) {
        ::close(run.output);
        return {};
    }
    return run;
}

// What git printed, when it ended with one of the statuses; none for any other ending and for a
// git that never started.
std::optional<QByteArray> finishedOutput(const GitRun& run, std::initializer_list<int> statuses)
{
    if (run.process < 0) {
        return std::nullopt;
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(run.process, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const QByteArray output = readWhole(run.output);
    ::close(run.output);
    const bool expected =
        waited == run.process && WIFEXITED(status) &&
        std::find(statuses.begin(), statuses.end(), WEXITSTATUS(status)) != statuses.end();
    return expected ? std::optional(output) : std::nullopt;
}

QSet<QByteArray> nulSeparated(const QByteArray& output)
{
    QSet<QByteArray> entries;
    for (const QByteArray& entry : output.split('\0')) {
        if (!entry.isEmpty()) {
            entries.insert(entry);
        }
    }
    return entries;
}

// "0 some ignored, 1 none ignored, 128 not a work tree"; it prints the ignored paths. A tracked
// file is "not ignored" even when .gitignore lists it.
GitRun startIgnoreCheck(const QString& gitProgram, const Batch& batch)
{
    return startGit(
        gitProgram, batch.workingFolder,
        {QByteArrayLiteral("check-ignore"), QByteArrayLiteral("--stdin"), QByteArrayLiteral("-z")},
        batch.envPaths.join('\0') + '\0');
}

// Lists what the index holds at those paths, or under them: a .env that the index holds as a
// folder's files counts as tracked, as it did when asked alone.
GitRun startTrackCheck(const QString& gitProgram, const Batch& batch, const QByteArrayList& paths)
{
    QByteArrayList command{QByteArrayLiteral("--literal-pathspecs"), QByteArrayLiteral("ls-files"),
                           QByteArrayLiteral("-z"), QByteArrayLiteral("--")};
    command.append(paths);
    return startGit(gitProgram, batch.workingFolder, command);
}

QSet<QByteArray> pathsAndTheirFolders(const QSet<QByteArray>& listed)
{
    QSet<QByteArray> paths;
    for (const QByteArray& path : listed) {
        for (qsizetype slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
            paths.insert(path.left(slash));
        }
        paths.insert(path);
    }
    return paths;
}

// Asks git about every batch: first whether each .env is ignored, then, for the batches where
// some is not, whether those are tracked; each batch's second question is started as soon as its
// first is answered. Returns the batches git could not answer.
QList<Batch> askBatches(const QString& gitProgram, const QList<Batch>& batches,
                        GitQueries::EnvFindings& findings)
{
    std::vector<GitRun> ignoreChecks;
    ignoreChecks.reserve(static_cast<size_t>(batches.size()));
    for (const Batch& batch : batches) {
        ignoreChecks.push_back(startIgnoreCheck(gitProgram, batch));
    }

    std::vector<GitRun> trackChecks(ignoreChecks.size());
    std::vector<QSet<QByteArray>> ignored(ignoreChecks.size());
    std::vector<QByteArrayList> notIgnored(ignoreChecks.size());
    std::vector<bool> answered(ignoreChecks.size(), false);
    for (size_t i = 0; i < ignoreChecks.size(); ++i) {
        const std::optional<QByteArray> output = finishedOutput(ignoreChecks[i], {0, 1});
        if (!output) {
            continue;
        }
        ignored[i] = nulSeparated(*output);
        for (const QByteArray& path : batches[static_cast<qsizetype>(i)].envPaths) {
            if (!ignored[i].contains(path)) {
                notIgnored[i].append(path);
            }
        }
        answered[i] = true;
        if (!notIgnored[i].isEmpty()) {
            trackChecks[i] =
                startTrackCheck(gitProgram, batches[static_cast<qsizetype>(i)], notIgnored[i]);
        }
    }

    QList<Batch> unanswered;
    for (size_t i = 0; i < ignoreChecks.size(); ++i) {
        const Batch& batch = batches[static_cast<qsizetype>(i)];
        std::optional<QByteArray> listed;
        if (answered[i] && !notIgnored[i].isEmpty()) {
            listed = finishedOutput(trackChecks[i], {0});
        }
        if (!answered[i] || (!notIgnored[i].isEmpty() && !listed)) {
            unanswered.append(batch);
            continue;
        }
        const QSet<QByteArray> tracked = pathsAndTheirFolders(nulSeparated(listed.value_or("")));
        for (qsizetype j = 0; j < batch.envPaths.size(); ++j) {
            const QByteArray& path = batch.envPaths[j];
            if (ignored[i].contains(path)) {
                continue;
            }
            (tracked.contains(path) ? findings.tracked : findings.notIgnored)
                .insert(batch.folders[j]);
        }
    }
    return unanswered;
}

} // namespace

GitQueries::GitQueries(QString gitProgram) : m_gitProgram(std::move(gitProgram)) {}

GitQueries::EnvFindings GitQueries::askAboutEnv(const QStringList& folders) const
{
    // A missing git would fail once per repository, slowly; it means no finding for any.
    if (::access(QFile::encodeName(m_gitProgram).constData(), X_OK) != 0) {
        return {};
    }
    EnvFindings findings;
    // A repository that fails as a whole may fail for one of its folders alone (a path git
    // refuses): each is then asked in its own folder, so the others are answered as before.
    QList<Batch> retries;
    for (const Batch& batch : askBatches(m_gitProgram, batchesByRepository(folders), findings)) {
        if (batch.alone) {
            continue;
        }
        for (const QString& folder : batch.folders) {
            retries.append(aloneBatch(folder));
        }
    }
    askBatches(m_gitProgram, retries, findings);
    return findings;
}
