#include "InotifyFileWatcher.h"

#include "ControlEscapes.h"
#include "PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace {

// Ancestors are watched with the same mask as the folders, so that a folder which is also the
// ancestor of a missing one keeps a single watch.
constexpr std::uint32_t watchMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO |
                                    IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR;
// A moved folder keeps its watch elsewhere; the others end it. All leave nothing at the path.
constexpr std::uint32_t folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr std::uint32_t entryArrived = IN_CREATE | IN_MOVED_TO;

// A watch standing for one listed folder: on the folder itself (no awaited name), or on its
// nearest existing ancestor with the name of the entry there that leads to the folder.
struct Nearest
{
    int descriptor = -1;
    QByteArray awaitedName;
};

struct Watched
{
    qsizetype index = -1;
    int descriptor = -1;
};

QStringList cleanedFolders(const QStringList& folders)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QString path = QDir::cleanPath(folder);
        if (!path.isEmpty() && !seen.contains(path)) {
            seen.insert(path);
            cleaned.append(path);
        }
    }
    return cleaned;
}

// The folder, its parent, and so on up to the top.
QStringList folderAndAncestors(const QString& folder)
{
    QStringList chain{folder};
    for (QString parent = QFileInfo(folder).path(); parent != chain.constLast();
         parent = QFileInfo(parent).path()) {
        chain.append(parent);
    }
    return chain;
}

// Watches the first folder of chain[0, end) that exists, the one closest to the listed folder.
Watched watchClosest(int fd, const QStringList& chain, qsizetype end)
{
    for (qsizetype i = 0; i < end; ++i) {
        const int descriptor =
            inotify_add_watch(fd, QFile::encodeName(chain.at(i)).constData(), watchMask);
        if (descriptor >= 0) {
            return {i, descriptor};
        }
    }
    return {};
}

// Adding a watch to a folder already watched returns its descriptor again, so this costs one
// call for a folder that exists and keeps one watch per distinct folder.
Nearest watchNearest(int fd, const QString& folder, QSet<int>& added)
{
    const QStringList chain = folderAndAncestors(folder);
    Watched watched = watchClosest(fd, chain, chain.size());
    if (watched.index < 0) {
        return {};
    }
    added.insert(watched.descriptor);
    // Folders below it may have been created before its watch was in place, unseen: look again
    // until nothing closer exists. Each round gets closer, so this ends.
    while (watched.index > 0) {
        const Watched closer = watchClosest(fd, chain, watched.index);
        if (closer.index < 0) {
            break;
        }
        watched = closer;
        added.insert(watched.descriptor);
    }
    if (watched.index == 0) {
        return {watched.descriptor, {}};
    }
    return {watched.descriptor,
            QFile::encodeName(QFileInfo(chain.at(watched.index - 1)).fileName())};
}

} // namespace

InotifyFileWatcher::InotifyFileWatcher(QObject* parent)
    : InotifyFileWatcher(&FileWatcher::isRelevantName, parent)
{}

InotifyFileWatcher::InotifyFileWatcher(NameFilter isRelevantName, QObject* parent)
    : FileWatcher(parent), m_isRelevantName(std::move(isRelevantName))
{
    using namespace std::chrono_literals;
    m_batch.setSingleShot(true);
    m_batch.setInterval(300ms);
    connect(&m_batch, &QTimer::timeout, this, [this] {
        qCDebug(platformLog, "folder watcher: reporting a change");
        Q_EMIT changed();
    });
}

InotifyFileWatcher::~InotifyFileWatcher()
{
    close();
}

void InotifyFileWatcher::watch(const QStringList& folders)
{
    const QStringList listed = cleanedFolders(folders);
    qCDebug(platformLog, "folder watcher: watching %lld folders", qlonglong(listed.size()));
    if (listed.isEmpty()) {
        // Closing the instance discards its unread events, so removed folders go quiet at once.
        close();
        return;
    }
    if (m_fd < 0 && !open()) {
        return;
    }
    // The instance stays open, so no unread event and no batch is lost; events of dropped
    // watches still queued are ignored, as their descriptors are no longer known.
    const QSet<QString> known(m_folders.cbegin(), m_folders.cend());
    m_folders = listed;
    followFolders(known);
}

bool InotifyFileWatcher::open()
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        qCDebug(platformLog, "folder watcher: no inotify instance: %s", std::strerror(errno));
        return false;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InotifyFileWatcher::readEvents);
    return true;
}

void InotifyFileWatcher::close()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_folders.clear();
    m_watched.clear();
    m_reporting.clear();
    m_awaited.clear();
}

// Only folders in `known` were listed before; a new folder is no change, whatever its state.
void InotifyFileWatcher::followFolders(const QSet<QString>& known)
{
    QHash<QString, int> watched;
    QHash<int, QSet<QByteArray>> awaited;
    QSet<int> added;
    for (const QString& folder : std::as_const(m_folders)) {
        const Nearest nearest = watchNearest(m_fd, folder, added);
        if (nearest.descriptor < 0) {
            continue;
        }
        if (nearest.awaitedName.isEmpty()) {
            watched.insert(folder, nearest.descriptor);
        } else {
            awaited[nearest.descriptor].insert(nearest.awaitedName);
        }
    }

    bool changed = false;
    for (const QString& folder : std::as_const(m_folders)) {
        if (known.contains(folder) && m_watched.value(folder, -1) != watched.value(folder, -1)) {
            changed = true;
        }
    }

    QSet<int> kept(watched.cbegin(), watched.cend());
    for (auto it = awaited.cbegin(); it != awaited.cend(); ++it) {
        kept.insert(it.key());
    }
    QSet<int> previous = added + m_reporting;
    for (auto it = m_awaited.cbegin(); it != m_awaited.cend(); ++it) {
        previous.insert(it.key());
    }
    for (const int descriptor : std::as_const(previous)) {
        if (!kept.contains(descriptor)) {
            inotify_rm_watch(m_fd, descriptor);
        }
    }

    m_reporting = QSet<int>(watched.cbegin(), watched.cend());
    m_watched = std::move(watched);
    m_awaited = std::move(awaited);
    // The folder's files may have been written before its new watch was in place.
    if (changed) {
        reportChange();
    }
}

void InotifyFileWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool relevant = false;
    bool follow = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + offsetof(inotify_event, name);
            relevant = relevant || isRelevant(event, name);
            follow = follow || requiresFollowing(event, name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    if (follow) {
        followFolders(QSet<QString>(m_folders.cbegin(), m_folders.cend()));
    }
    if (relevant) {
        reportChange();
    }
}

bool InotifyFileWatcher::isRelevant(const inotify_event& event, const char* name) const
{
    if (event.mask & IN_Q_OVERFLOW) {
        qCDebug(platformLog, "folder watcher: events were lost");
        return true;
    }
    if (!m_reporting.contains(event.wd)) {
        return false;
    }
    // A dotenv file in the folder goes with it.
    if (event.mask & folderGone) {
        qCDebug(platformLog, "folder watcher: a watched folder went away (mask 0x%x)", event.mask);
        return true;
    }
    const bool relevant = event.len > 0 && m_isRelevantName(QFile::decodeName(name));
    if (relevant) {
        qCDebug(platformLog, "folder watcher: %s changed (mask 0x%x)",
                qPrintable(escapeControls(QFile::decodeName(name))), event.mask);
    }
    return relevant;
}

bool InotifyFileWatcher::requiresFollowing(const inotify_event& event, const char* name) const
{
    // Lost events may have moved any folder.
    if (event.mask & IN_Q_OVERFLOW) {
        return true;
    }
    if (event.mask & folderGone) {
        return m_reporting.contains(event.wd) || m_awaited.contains(event.wd);
    }
    if (!(event.mask & entryArrived) || event.len == 0) {
        return false;
    }
    const auto awaited = m_awaited.constFind(event.wd);
    return awaited != m_awaited.cend() && awaited->contains(QByteArray(name));
}

void InotifyFileWatcher::reportChange()
{
    if (!m_batch.isActive()) {
        m_batch.start();
    }
}
