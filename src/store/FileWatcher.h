#pragma once

#include <QObject>
#include <QStringList>
#include <QStringView>

// Watches folders and reports changes to the files in them that matter: in the project folders,
// dotenv files and .gitignore.
class FileWatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Replaces whatever was watched before. An empty list leaves nothing watched. Calling it
    // again with the same list is cheap and loses no change; it looks again at each folder's
    // path, which is how a folder that appeared without any event (a disk mounted later) is found.
    virtual void watch(const QStringList& folders) = 0;

    // The file names whose changes matter: names starting with ".env", and ".gitignore".
    static bool isRelevantName(QStringView name);

Q_SIGNALS:
    // Emitted on the main thread, at most once per 0.3-second batch of relevant changes.
    void changed();
};
