#include "EnvFile.h"

#include "RegularFile.h"
#include "Utf8.h"
#include "UuidText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>
#include <cerrno>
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
    if (!name.starts_with(temporaryPrefix))
        return false;
    const std::string_view rest = name.substr(temporaryPrefix.size());
    return rest.size() == 36 &&
           !QUuid::fromString(QLatin1StringView(rest.data(), qsizetype(rest.size()))).isNull();
}

// Such a copy holds a profile's text in the project folder, where git and a later import see it.
void removeStaleTemporaryFiles(const QByteArray& folder)
{
    DIR* directory = ::opendir(folder.constData());
    if (!directory)
        return;
    const int descriptor = ::dirfd(directory);
    const std::time_t cutoff = std::time(nullptr) - staleAfterSeconds;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat status = {};
        if (isTemporaryName(entry->d_name) &&
            ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_mtime < cutoff)
            ::unlinkat(descriptor, entry->d_name, 0);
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
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

QByteArray contentFingerprint(const QByteArray& bytes)
{
    return "file:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Not a regular file that can be read: what stands there, as the file system tells it.
QByteArray entryFingerprint(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return "none";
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
    if (!bytes)
        return std::nullopt;
    return decodeUtf8(*bytes);
}

QByteArray fingerprint(const QString& folder)
{
    return snapshot(folder).fingerprint;
}

Snapshot snapshot(const QString& folder)
{
    const QString path = envPath(folder);
    if (const std::optional<QByteArray> bytes = RegularFile::read(path))
        return {contentFingerprint(*bytes), decodeUtf8(*bytes)};
    return {entryFingerprint(path), std::nullopt};
}

bool write(const QString& folder, const QString& text)
{
    const QByteArray folderName = QFile::encodeName(folder);
    removeStaleTemporaryFiles(folderName);
    const QByteArray target = QFile::encodeName(envPath(folder));
    const QByteArray temporary = target + ".quorvel-" + uuidText(QUuid::createUuid()).toLatin1();
    const int descriptor =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    // The umask can only take bits away, but make the mode certain all the same.
    const bool private_ = ::fchmod(descriptor, 0600) == 0;
    const ssize_t written =
        ::write(descriptor, bytes.constData(), static_cast<size_t>(bytes.size()));
    const bool flushed = flushToDisk(descriptor);
    const bool closed = ::close(descriptor) == 0;
    if (private_ && flushed && closed && written == bytes.size() &&
        ::rename(temporary.constData(), target.constData()) == 0) {
        flushFolderToDisk(folderName);
        return true;
    }
    ::unlink(temporary.constData());
    return false;
}

} // namespace EnvFile
