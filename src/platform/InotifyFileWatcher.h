#pragma once

#include "FileWatcher.h"

#include <QTimer>
#include <memory>

class QSocketNotifier;

// Watches each folder itself, not its subfolders, with one inotify instance read on the main
// thread. Relevant names start a 0.3-second batch; `changed` is emitted once when it ends.
class InotifyFileWatcher : public FileWatcher
{
    Q_OBJECT

public:
    explicit InotifyFileWatcher(QObject* parent = nullptr);
    ~InotifyFileWatcher() override;

    // Folders that do not exist are skipped. With no watchable folder no inotify instance is
    // kept. A batch already started is not cancelled: it still ends with one `changed`.
    void watch(const QStringList& folders) override;

private:
    void close();
    void readEvents();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_batch;
};
