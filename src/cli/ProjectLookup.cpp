/*
 * Finds the stored project a path lies in by comparing resolved folder paths as text, and words
 * the reason when there is none. currentProject hands the working directory and the loaded list to
 * containingProject; a caller that gets nothing back can ask notInsideProjectMessage, which looks
 * at the directory and the list anew.
 */
#include "ProjectLookup.h"

#include "CommandMessages.h"
#include "ProjectList.h"
#include "XdgPreferenceStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class ProjectLookupText
{
    Q_DECLARE_TR_FUNCTIONS(ProjectLookup)
};

// The folder the shell is in was removed: no path leads to it, so no project contains it.
bool currentFolderIsGone()
{
    char path[PATH_MAX];
    // errno counts only once getcwd has failed; a failure other than ENOENT, such as a path longer
    // than the buffer, does not mean the folder is gone.
    return !::getcwd(path, sizeof path) && errno == ENOENT;
}

bool folderContains(const QString& folder, const QString& directory)
{
    if (directory == folder) {
        return true;
    }
    // The root folder already ends in a slash; a second one would give "//", which no resolved
    // path starts with.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return directory.startsWith(prefix);
}

} // namespace

QString resolvedPath(const QString& path)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved)) {
        return QFile::decodeName(resolved);
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

std::optional<Project> containingProject(const QString& directory, const QList<Project>& projects)
{
    const QString resolvedDirectory = resolvedPath(directory);
    const Project* innermost = nullptr;
    for (const Project& project : projects) {
        if (!folderContains(resolvedPath(project.path), resolvedDirectory)) {
            continue;
        }
        // The longest stored path wins; on a tie the earlier project.
        if (!innermost || project.path.size() > innermost->path.size()) {
            innermost = &project;
        }
    }
    if (!innermost) {
        return std::nullopt;
    }
    // A copy, because innermost points into the caller's list, which in currentProject is a
    // temporary.
    return *innermost;
}

std::optional<Project> currentProject()
{
    const XdgPreferenceStore preferences;
    return containingProject(QDir::currentPath(), loadPersistedProjects(preferences).projects);
}

QString notInsideProjectMessage()
{
    if (currentFolderIsGone()) {
        return ProjectLookupText::tr(
            "The folder you are in was deleted; change to a project folder and try again.");
    }
    // Comes before the advice to add the folder, which would mislead if the project is stored but
    // can't be read.
    if (const std::optional<QString> damage = projectListReadProblem()) {
        return *damage;
    }
    return ProjectLookupText::tr(
        "Not inside a Quorvel project. Add this folder with \u201Cquorvel add\u201D or "
        "from the Quorvel menu.");
}
