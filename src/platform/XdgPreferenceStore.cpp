/*
 * Stores each preference as its own file, replaced as a whole, with its lock file and kept copies
 * beside it in the same folder. Readers need no lock, because a rename shows them either the old
 * bytes or the new ones. A caller that changes part of a value takes lock(), reads with value(),
 * writes with setValue() and then lets the lock object go. keepCopy() saves the current bytes
 * under a dated name, and valueWatcher() reports changes to the value's file. Names are checked
 * before value(), setValue(), keepCopy() and lock() touch the disk.
 */
#include "XdgPreferenceStore.h"

#include "InotifyFileWatcher.h"
#include "PlatformLog.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Identifiers and keys are fixed names of ours, but a name must never reach outside its folder.
bool isPlainName(const QString& name)
{
    // A null character would end the path early once it is passed on as a C string, so it is
    // refused along with the separators.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// Anything at the path, a dangling link included, makes it taken.
bool isTaken(const QString& path)
{
    // lstat() looks at the link itself, where stat() would fail on a dangling one and report the
    // name as free.
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A kept copy is only worth something once it is on disk, before the value is replaced.
bool syncFolder(const QString& folder)
{
    // fsync() on the file covers its contents; the new name lives in the folder, which needs an
    // fsync() of its own.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

bool writeNewFile(QFile& file, const QByteArray& bytes)
{
    // NewOnly makes creation fail when the name exists, so an earlier copy is never overwritten,
    // and there is no gap between a check and the creation. The permissions apply from the moment
    // the file appears.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Nothing is removed here: a file at this path belongs to someone else.
        return false;
    }
    // flush() comes before fsync(), which sees only what has left Qt's own buffer.
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    // A partial copy would pass for a good one later, so it is deleted.
    if (!written) {
        file.remove();
    }
    return written;
}

// A value that stays damaged would otherwise leave one more copy at every start.
std::optional<QString> copyHolding(const QString& namePrefix, const QString& folder,
                                   const QByteArray& bytes)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        // An unreadable file gives an empty optional, which never equals the bytes, even when
        // those are empty.
        if (name.startsWith(namePrefix) && RegularFile::read(path) == bytes) {
            return path;
        }
    }
    return std::nullopt;
}

// The lock file stays: removing it would let a writer lock a file that a second one no longer
// finds at its path.
class FlockPreferenceLock : public PreferenceLock
{
public:
    // Takes ownership of a descriptor that already holds the lock.
    FlockPreferenceLock(int descriptor, QByteArray path)
        : m_descriptor(descriptor), m_path(std::move(path))
    {
        qCDebug(platformLog, "took the turn at %s", m_path.constData());
    }
    // Closing the descriptor is what releases the flock, so the lock lasts exactly as long as this
    // object.
    ~FlockPreferenceLock() override
    {
        ::close(m_descriptor);
        qCDebug(platformLog, "gave back the turn at %s", m_path.constData());
    }
    // A copy would close the same descriptor twice and end the lock early.
    FlockPreferenceLock(const FlockPreferenceLock&) = delete;
    FlockPreferenceLock& operator=(const FlockPreferenceLock&) = delete;

private:
    int m_descriptor;
    QByteArray m_path;
};

// Polled rather than blocking, so that a writer stopped while it holds the lock (a terminal
// command suspended at the wrong moment) cannot hold up the application for good.
bool takeTurn(int descriptor)
{
    using namespace std::chrono_literals;
    const QDeadlineTimer deadline(5s);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        // EWOULDBLOCK means that another holder has the lock, and EINTR that a signal came in
        // between; both are worth another try. Other errors will not go away by waiting.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        // At 2 ms a pause, a full wait makes at most about 2500 attempts, and the calling thread
        // sleeps through it.
        QThread::usleep(2000);
    }
}

// mkpath() leaves the mode to the umask and accepts an existing folder as it is, so the mode is
// set each time. A failed chmod() does not stop the caller.
bool makePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        return false;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return true;
}

} // namespace

XdgPreferenceStore::XdgPreferenceStore(QString configFolder)
    : m_configFolder(configFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         : std::move(configFolder))
{}

QString XdgPreferenceStore::filePath(const QString& applicationId, const QString& key) const
{
    return m_configFolder + u'/' + applicationId + u'/' + key + u".json"_s;
}

std::optional<QByteArray> XdgPreferenceStore::value(const QString& applicationId,
                                                    const QString& key) const
{
    // A refused name looks to the caller just like a value that was never stored.
    if (!isPlainName(applicationId) || !isPlainName(key)) {
        return std::nullopt;
    }
    return RegularFile::read(filePath(applicationId, key));
}

// Does not take the lock itself: a caller that merges with the current value must hold lock() from
// its read until this returns, or another process's write in between is lost.
bool XdgPreferenceStore::setValue(const QString& applicationId, const QString& key,
                                  const QByteArray& value)
{
    if (!isPlainName(applicationId) || !isPlainName(key)) {
        return false;
    }
    if (!makePrivateFolder(m_configFolder + u'/' + applicationId)) {
        return false;
    }

    QSaveFile file(filePath(applicationId, key));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Set on the temporary file before the value goes in, so the contents are private before they
    // take the final name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(value);
    // Also reports a failed write(); the previous value then stays in place.
    return file.commit();
}

std::optional<QString> XdgPreferenceStore::keepCopy(const QString& applicationId,
                                                    const QString& key, const QString& label)
{
    if (!isPlainName(applicationId) || !isPlainName(key) || !isPlainName(label)) {
        return std::nullopt;
    }
    const QString folder = m_configFolder + u'/' + applicationId;
    const QString source = filePath(applicationId, key);
    const std::optional<QByteArray> bytes = RegularFile::read(source);
    if (!bytes) {
        return std::nullopt;
    }
    // Key "theme" with label "damaged" gives "theme.json.damaged-", the part that copies of one
    // kind share whatever their date.
    const QString namePrefix = QFileInfo(source).fileName() + u'.' + label + u'-';
    if (std::optional<QString> same = copyHolding(namePrefix, folder, *bytes)) {
        return same;
    }

    const QString stamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd-HHmmss"_s);
    // The first attempt uses the bare time stamp and later ones add "-2" up to "-100", which
    // separates copies made within the same second.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString path = folder + u'/' + namePrefix + stamp +
                             (attempt > 1 ? u'-' + QString::number(attempt) : QString());
        QFile file(path);
        if (writeNewFile(file, *bytes)) {
            // The path is returned only when the name is on disk too, so a caller that gets one
            // may go on to replace the value.
            return syncFolder(folder) ? std::optional(path) : std::nullopt;
        }
        // The name is free, so creation failed for another reason, such as a full disk, and
        // another suffix would not help.
        if (!isTaken(path)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::unique_ptr<PreferenceLock> XdgPreferenceStore::lock(const QString& applicationId,
                                                         const QString& key)
{
    if (!isPlainName(applicationId) || !isPlainName(key) ||
        !makePrivateFolder(m_configFolder + u'/' + applicationId)) {
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(filePath(applicationId, key) + u".lock"_s);
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // the lock after this process closed it. O_NOFOLLOW makes the open fail when a link sits at
    // the path.
    const int descriptor =
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        qCDebug(platformLog, "cannot open %s: %s", path.constData(), std::strerror(errno));
        return nullptr;
    }
    if (!takeTurn(descriptor)) {
        qCDebug(platformLog, "did not get the turn at %s", path.constData());
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<FlockPreferenceLock>(descriptor, path);
}

std::unique_ptr<FileWatcher> XdgPreferenceStore::valueWatcher(const QString& applicationId,
                                                              const QString& key) const
{
    // Compared as a whole name, so changes to the lock file and the kept copies in the same folder
    // are not reported.
    const QString fileName = QFileInfo(filePath(applicationId, key)).fileName();
    auto watcher = std::make_unique<InotifyFileWatcher>(
        [fileName](QStringView name) { return name == fileName; });
    watcher->watch({m_configFolder + u'/' + applicationId});
    return watcher;
}
