#include "InotifyFileWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t watchMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO |
                                    IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_ONLYDIR;

} // namespace

InotifyFileWatcher::InotifyFileWatcher(QObject* parent) : FileWatcher(parent)
{
    using namespace std::chrono_literals;
    m_batch.setSingleShot(true);
    m_batch.setInterval(300ms);
    connect(&m_batch, &QTimer::timeout, this, &FileWatcher::changed);
}

InotifyFileWatcher::~InotifyFileWatcher()
{
    close();
}

void InotifyFileWatcher::watch(const QStringList& folders)
{
    // Closing the instance discards its unread events, so removed folders go quiet at once.
    close();
    if (folders.isEmpty())
        return;

    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    bool watching = false;
    for (const QString& folder : folders) {
        if (inotify_add_watch(fd, QFile::encodeName(folder).constData(), watchMask) >= 0)
            watching = true;
    }
    if (!watching) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InotifyFileWatcher::readEvents);
}

void InotifyFileWatcher::close()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void InotifyFileWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            if (event.mask & IN_Q_OVERFLOW) {
                relevant = true;
            } else if (event.len > 0) {
                const char* name = buffer + offset + offsetof(inotify_event, name);
                if (FileWatcher::isRelevantName(QFile::decodeName(name)))
                    relevant = true;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    if (relevant && !m_batch.isActive())
        m_batch.start();
}
