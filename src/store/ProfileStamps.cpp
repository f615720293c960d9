#include "ProfileStamps.h"

#include "UuidText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString stampsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           u"/quorvel/stamps"_s;
}

QString projectFolder(const QUuid& projectId)
{
    return stampsFolder() + u'/' + uuidText(projectId);
}

// Which projects a user works on is theirs alone: the folders the cache folder holds for
// stamps are made for the owner only. The cache folder itself is made as any other program
// makes it.
bool makeFolders(const QUuid& projectId)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        return false;
    }
    for (const QString& folder :
         {cache + u"/quorvel"_s, stampsFolder(), projectFolder(projectId)}) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// A link put where a stamp should be is not followed: the time of whatever it leads to stays.
int openStamp(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(),
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
}

} // namespace

namespace ProfileStamps {

QString path(const QUuid& projectId, const QString& profile)
{
    const QByteArray digest =
        QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha256).toHex();
    return projectFolder(projectId) + u'/' + QString::fromLatin1(digest);
}

std::optional<QString> ensure(const QUuid& projectId, const QString& profile)
{
    const QString stamp = path(projectId, profile);
    if (!makeFolders(projectId)) {
        return std::nullopt;
    }
    const int fd = openStamp(stamp);
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return stamp;
}

void touch(const QUuid& projectId, const QStringList& profiles)
{
    if (profiles.isEmpty() || !makeFolders(projectId)) {
        return;
    }
    for (const QString& profile : profiles) {
        const int fd = openStamp(path(projectId, profile));
        if (fd < 0) {
            continue;
        }
        ::futimens(fd, nullptr);
        ::close(fd);
    }
}

} // namespace ProfileStamps
