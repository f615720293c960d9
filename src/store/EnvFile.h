#pragma once

#include <QString>
#include <optional>

// The files of a project folder.
namespace EnvFile {

QString envPath(const QString& folder);

// The text of the regular file, or none when it cannot be read, is something other than a
// regular file, is too large to be a dotenv file, or is not valid UTF-8.
std::optional<QString> readText(const QString& filePath);

// Changes whenever the content of <folder>/.env, or what stands at its path, changes.
QByteArray fingerprint(const QString& folder);

// <folder>/.env as one read found it, so that the text is the one the fingerprint is of.
struct Snapshot
{
    QByteArray fingerprint;
    std::optional<QString> text; // as readText gives it
};
Snapshot snapshot(const QString& folder);

struct WriteResult
{
    bool written = false;
    // The file replaced was readable by others; the new one is readable by its owner only.
    bool madePrivate = false;
};

// Replaces <folder>/.env as a whole: readers see the old file or the new one, never a part,
// and after a crash the disk holds one of them too. When .env is a symbolic link to a regular
// file named as a dotenv file (shared.env, .env.team), that file is replaced and the link
// stays; any other link is replaced by a file. A new file has mode 0600; one that replaces a
// file keeps that file's mode and group with read and write for its owner, unless others could
// read it: then it is 0600 and `madePrivate` says so. On failure the old file is untouched and no
// temporary file is left. Temporary files that a process which died left in the folder are removed
// once they are a minute old.
WriteResult write(const QString& folder, const QString& text);

} // namespace EnvFile
