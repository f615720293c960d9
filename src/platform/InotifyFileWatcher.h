#pragma once

#include "FileWatcher.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;
struct inotify_event;

// Watches each folder itself, not its subfolders, with one inotify instance read on the main
// thread. Relevant names start a 0.3-second batch; `changed` is emitted once when it ends.
// A folder that is missing, or goes away, is followed through its nearest existing ancestor
// until it exists at its path again; then it is watched again and that counts as a change.
class InotifyFileWatcher : public FileWatcher
{
    Q_OBJECT

public:
    // Which names in a folder matter; by default those of FileWatcher::isRelevantName.
    using NameFilter = std::function<bool(QStringView)>;

    explicit InotifyFileWatcher(QObject* parent = nullptr);
    explicit InotifyFileWatcher(NameFilter isRelevantName, QObject* parent = nullptr);
    ~InotifyFileWatcher() override;

    // Adds what is new, drops what is no longer listed and looks again at every folder kept: one
    // found at its path again, gone from it, or replaced there counts as a change. With nothing
    // listed no inotify instance is kept. A batch already started is not cancelled.
    void watch(const QStringList& folders) override;

private:
    bool open();
    void close();
    void followFolders(const QSet<QString>& known);
    void readEvents();
    bool isRelevant(const inotify_event& event, const char* name) const;
    bool requiresFollowing(const inotify_event& event, const char* name) const;
    void reportChange();

    NameFilter m_isRelevantName;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_batch;
    QStringList m_folders;
    // Listed folders that exist, with their watches; only events of these watches are reported.
    QHash<QString, int> m_watched;
    QSet<int> m_reporting;
    // Watches on the nearest existing ancestors of missing folders, with the names of the
    // entries in them that would bring a missing folder closer.
    QHash<int, QSet<QByteArray>> m_awaited;
};
