#include "EnvFile.h"

#include "RegularFile.h"
#include "Utf8.h"
#include "UuidText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view temporaryPrefix = ".env.quorvel-";
// A write takes milliseconds; a copy this old was left by a process that died (SIGKILL, power
// loss). A younger one may belong to a write in progress elsewhere.
constexpr std::time_t staleAfterSeconds = 60;

bool isTemporaryName(std::string_view name)
{
    if (!name.starts_with(temporaryPrefix)) {
        return false;
    }
    const std::string_view rest = name.substr(temporaryPrefix.size());
    return rest.size() == 36 &&
           !QUuid::fromString(QLatin1StringView(rest.data(), qsizetype(rest.size()))).isNull();
}

// Such a copy holds a profile's text in the project folder, where git and a later import see it.
void removeStaleTemporaryFiles(const QByteArray& folder)
{
    DIR* directory = ::opendir(folder.constData());
    if (!directory) {
        return;
    }
    const int descriptor = ::dirfd(directory);
    const std::time_t cutoff = std::time(nullptr) - staleAfterSeconds;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat status = {};
        if (isTemporaryName(entry->d_name) &&
            ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_mtime < cutoff) {
            ::unlinkat(descriptor, entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

// Without it a crash soon after the rename can leave an empty .env: the rename may reach the
// disk before the data. EINVAL: a file system that cannot sync, where nothing more can be done.
bool flushToDisk(int descriptor)
{
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

// Makes the rename itself durable. The new file is in place whatever this gives, so a failure
// changes nothing for the caller.
void flushFolderToDisk(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    ::fsync(descriptor);
    ::close(descriptor);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.first(slash);
}

// The file a chain of symbolic links ends at, as the kernel would follow it; none for a loop,
// a link that cannot be read, or a chain that ends at nothing.
std::optional<QByteArray> linkedFile(const QByteArray& path)
{
    // The kernel's own limit for links on one path.
    constexpr int linksFollowedAtMost = 40;
    QByteArray current = path;
    for (int followed = 0; followed <= linksFollowedAtMost; ++followed) {
        struct stat status = {};
        if (::lstat(current.constData(), &status) != 0) {
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            return current;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), link.data(), PATH_MAX);
        if (length <= 0 || length >= PATH_MAX) {
            return std::nullopt;
        }
        link.truncate(length);
        // Joined, never cleaned: the kernel reads ".." after a linked folder as it leads.
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
    return std::nullopt;
}

// shared.env, .env.team, .env: a name that says the file is one.
bool isDotenvName(const QByteArray& path)
{
    const QByteArray name = path.sliced(path.lastIndexOf('/') + 1);
    return name.startsWith(".env") || name.endsWith(".env");
}

// Where a write of .env goes. A symbolic link to a regular dotenv file, such as one shared by
// several checkouts, stays a link, and the file at the end of its chain takes the text. Any
// other link is replaced by a file, as a regular .env is: one to nothing, to a device or to a
// file of another kind, such as the link to ~/.ssh/authorized_keys a cloned repository may
// hold, is never written through.
QByteArray writeTarget(const QByteArray& envPath)
{
    struct stat entry = {};
    if (::lstat(envPath.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
        return envPath;
    }
    const std::optional<QByteArray> linked = linkedFile(envPath);
    struct stat status = {};
    if (linked && isDotenvName(*linked) && ::lstat(linked->constData(), &status) == 0 &&
        S_ISREG(status.st_mode)) {
        return *linked;
    }
    return envPath;
}

// What the new file takes over from the one it replaces.
struct Permissions
{
    mode_t mode = 0600;
    std::optional<gid_t> group;
    bool madePrivate = false;
};

// A new .env is its owner's alone. One that replaces a file keeps that file's mode and group,
// a mode such as 0640 being a choice made for a team, and its owner may always read and write
// it: it is the owner's tools that read it, and a missing write bit never kept a rename out.
// A file readable by others held secrets for anyone on the machine: it becomes its owner's
// alone (its group is kept, and has no say then).
Permissions permissionsFor(const QByteArray& target)
{
    struct stat existing = {};
    if (::lstat(target.constData(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
        return {};
    }
    if (existing.st_mode & S_IROTH) {
        return {0600, existing.st_gid, true};
    }
    return {static_cast<mode_t>((existing.st_mode & 0777) | 0600), existing.st_gid, false};
}

// A group the user is not in cannot be given: the group's bits would then go to the folder's
// group, which the old file never let in, so they are dropped.
bool applyPermissions(int descriptor, Permissions permissions)
{
    struct stat created = {};
    if (::fstat(descriptor, &created) != 0) {
        return false;
    }
    mode_t mode = permissions.mode;
    if (permissions.group && *permissions.group != created.st_gid &&
        ::fchown(descriptor, static_cast<uid_t>(-1), *permissions.group) != 0) {
        mode &= ~static_cast<mode_t>(S_IRWXG);
    }
    return ::fchmod(descriptor, mode) == 0;
}

QByteArray contentFingerprint(const QByteArray& bytes)
{
    return "file:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Not a regular file that can be read: what stands there, as the file system tells it.
QByteArray entryFingerprint(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return "none";
    }
    return "other:" + QByteArray::number(status.st_mode) + ':' + QByteArray::number(status.st_ino) +
           ':' + QByteArray::number(static_cast<qint64>(status.st_size)) + ':' +
           QByteArray::number(static_cast<qint64>(status.st_mtim.tv_sec)) + ':' +
           QByteArray::number(static_cast<qint64>(status.st_mtim.tv_nsec));
}

} // namespace

namespace EnvFile {

QString envPath(const QString& folder)
{
    return folder + u"/.env"_s;
}

std::optional<QString> readText(const QString& filePath)
{
    const std::optional<QByteArray> bytes = RegularFile::read(filePath);
    if (!bytes) {
        return std::nullopt;
    }
    return decodeUtf8(*bytes);
}

QByteArray fingerprint(const QString& folder)
{
    return snapshot(folder).fingerprint;
}

Snapshot snapshot(const QString& folder)
{
    const QString path = envPath(folder);
    if (const std::optional<QByteArray> bytes = RegularFile::read(path)) {
        return {contentFingerprint(*bytes), decodeUtf8(*bytes)};
    }
    return {entryFingerprint(path), std::nullopt};
}

WriteResult write(const QString& folder, const QString& text)
{
    const QByteArray target = writeTarget(QFile::encodeName(envPath(folder)));
    // Beside the target, so that the rename stays on one file system and replaces it.
    const QByteArray targetFolder = folderOf(target);
    removeStaleTemporaryFiles(targetFolder);
    const QByteArray temporary =
        targetFolder + '/' + QByteArray(temporaryPrefix.data(), qsizetype(temporaryPrefix.size())) +
        uuidText(QUuid::createUuid()).toLatin1();
    const int descriptor =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return {};
    }
    const Permissions permissions = permissionsFor(target);
    const QByteArray bytes = text.toUtf8();
    // The umask can only take bits away, but make the mode certain all the same; the text is
    // written while the file is still its owner's alone.
    const bool private_ = ::fchmod(descriptor, 0600) == 0;
    const ssize_t written =
        ::write(descriptor, bytes.constData(), static_cast<size_t>(bytes.size()));
    const bool permitted =
        private_ && written == bytes.size() && applyPermissions(descriptor, permissions);
    const bool flushed = flushToDisk(descriptor);
    const bool closed = ::close(descriptor) == 0;
    if (permitted && flushed && closed &&
        ::rename(temporary.constData(), target.constData()) == 0) {
        flushFolderToDisk(targetFolder);
        return {true, permissions.madePrivate};
    }
    ::unlink(temporary.constData());
    return {};
}

} // namespace EnvFile
