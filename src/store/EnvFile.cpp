#include "EnvFile.h"

#include "RegularFile.h"
#include "Utf8.h"
#include "UuidText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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
    const QString path = envPath(folder);
    if (const std::optional<QByteArray> bytes = RegularFile::read(path))
        return "file:" + QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex();
    // Not a regular file that can be read: what stands there, as the file system tells it.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return "none";
    return "other:" + QByteArray::number(status.st_mode) + ':' + QByteArray::number(status.st_ino) +
           ':' + QByteArray::number(static_cast<qint64>(status.st_size)) + ':' +
           QByteArray::number(static_cast<qint64>(status.st_mtim.tv_sec)) + ':' +
           QByteArray::number(static_cast<qint64>(status.st_mtim.tv_nsec));
}

bool write(const QString& folder, const QString& text)
{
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
    const bool closed = ::close(descriptor) == 0;
    if (private_ && closed && written == bytes.size() &&
        ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

} // namespace EnvFile
