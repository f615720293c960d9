#include "ProjectLookup.h"

#include "CommandMessages.h"
#include "ProjectList.h"
#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The folder the shell is in was removed: no path leads to it, so no project contains it.
bool currentFolderIsGone()
{
    char path[PATH_MAX];
    return !::getcwd(path, sizeof path) && errno == ENOENT;
}

bool folderContains(const QString& folder, const QString& directory)
{
    if (directory == folder) {
        return true;
    }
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
        return u"The folder you are in was deleted; change to a project folder and try again."_s;
    }
    if (const std::optional<QString> damage = projectListReadProblem()) {
        return *damage;
    }
    return u"Not inside a Quorvel project. Add this folder with \u201Cquorvel add\u201D or "_s
           u"from the Quorvel menu."_s;
}
