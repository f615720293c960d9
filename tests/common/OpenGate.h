#pragma once

// Lands a signal, or anything else, at a known moment of another process's file write.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>

// Holds each open of a file directly in one folder until it has been looked at, on a thread of
// its own; the first open of a name with the given prefix runs a function before it goes on.
// This process must open nothing in the folder while the gate stands.
class OpenGate
{
public:
    OpenGate(const QString& folder, QByteArray prefix, std::function<void(pid_t)> onHeld)
        : m_prefix(std::move(prefix)), m_onHeld(std::move(onHeld))
    {
        m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            return;
        }
        if (::fanotify_mark(m_fd, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                            QFile::encodeName(folder).constData()) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }

    ~OpenGate() { open(); }

    bool isStanding() const { return m_fd >= 0; }
    bool held() const { return m_held; }

    // Lets every open through from now on.
    void open()
    {
        if (m_fd < 0) {
            return;
        }
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
        m_fd = -1;
    }

private:
    void serve()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!m_stop) {
            pollfd ready = {m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left);
                 event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0) {
                    continue;
                }
                if (!m_held && fileName(event->fd).startsWith(m_prefix)) {
                    m_held = true;
                    m_onHeld(event->pid);
                }
                const fanotify_response allow = {event->fd, FAN_ALLOW};
                [[maybe_unused]] const ssize_t answered = ::write(m_fd, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    static QByteArray fileName(int fd)
    {
        char path[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(link.constData(), path, sizeof path);
        if (length <= 0) {
            return {};
        }
        const QByteArray full(path, length);
        return full.mid(full.lastIndexOf('/') + 1);
    }

    int m_fd = -1;
    QByteArray m_prefix;
    std::function<void(pid_t)> m_onHeld;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_held = false;
};
