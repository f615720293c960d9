#include "CommandLine.h"

#include "ControlEscapes.h"
#include "ProjectList.h"
#include "RunCommand.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool isOneOf(const char* word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words) {
        if (std::strcmp(word, candidate) == 0)
            return true;
    }
    return false;
}

QString resolvedPath(const QString& path)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved))
        return QFile::decodeName(resolved);
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool folderContains(const QString& folder, const QString& directory)
{
    if (directory == folder)
        return true;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return directory.startsWith(prefix);
}

void printLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

int listProfiles()
{
    const std::optional<Project> project = currentProject();
    if (!project)
        return fail(notInsideProjectMessage());
    printLine(escapeControls(project->name));
    for (const QString& profile : project->profiles)
        printLine((project->active == profile ? u"* "_s : u"  "_s) + escapeControls(profile));
    return 0;
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "usage: quorvel list                       profiles of the project you're in (* = active)\n"
        "       quorvel run <profile> -- <cmd\u2026>    run <cmd> with that profile's variables, "
        "without touching .env");
}

QString notInsideProjectMessage()
{
    return QStringLiteral(
        "Not inside an Quorvel project. Add this folder from the Quorvel menu first.");
}

int fail(const QString& message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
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
    if (argc < 2 || !isOneOf(argv[1], {"list", "run", "help", "--help", "-h", "--version", "-V"}))
        return std::nullopt;
    if (isOneOf(argv[1], {"--version", "-V"})) {
        printLine(u"quorvel "_s + QStringLiteral(QUORVEL_VERSION));
        return 0;
    }
    if (std::strcmp(argv[1], "list") == 0)
        return listProfiles();
    if (std::strcmp(argv[1], "run") == 0)
        return runCommand(argc - 2, argv + 2);
    printLine(usageText());
    return 0;
}
