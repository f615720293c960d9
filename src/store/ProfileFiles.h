#pragma once

#include "ProfileFileOnDisk.h"
#include "ProfileStorage.h"
#include "Project.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ProfileFiles {

// The profile a file of a project folder is imported as: ".env" is the profile "default" and
// ".env.<name>" the profile <name>, except the example files, the temporary files of a write of
// .env, what editors leave beside a file and backups (".env.bak", ".env.production.orig").
// None for every other file.
std::optional<QString> profileName(const QString& fileName);

// A symbolic link whose target is not inside the folder (links resolved on both sides): its
// text belongs to some other place, which adding this folder must not copy into the keyring.
bool leadsOutside(const QString& folder, const QString& fileName);

// Where the text of the folder's entry is read from when it is imported: the entry itself, or
// for a link its resolved target inside the folder. None for a link that leads outside.
std::optional<QString> importPath(const QString& folder, const QString& fileName);

// A file of the folder that would have been a profile and was not imported.
struct LeftOutFile
{
    enum class Why
    {
        outside,    // a link to a file outside the folder
        unreadable, // not text (UTF-8, at most 16 MiB), or the keyring refused its text
    };
    QString fileName;
    Why why = Why::unreadable;
};

// The files of the project's folder whose profile names the project does not list, each with
// why: what an import left out, for telling the user after adding the folder.
QList<LeftOutFile> leftOutFiles(const Project& project);
// Why, as the line that names a left-out file goes on after "Left out <file>: ". One wording
// for the terminal and the panel, so that both tell the same.
QString leftOutReason(LeftOutFile::Why why);

// The stored text of one of the project's profiles, as ProfileStorage reads it.
using StoredText = std::function<ProfileRead(const QString& profile)>;

// The files beside the project, other than .env, that a profile it lists is imported from,
// by name: regular files, and links that stay inside the folder.
QList<ProfileFileOnDisk> filesOnDisk(const Project& project, const StoredText& storedText);

} // namespace ProfileFiles
