#pragma once

#include <QObject>

// Tells when the keyring service goes away or comes back (its daemon ended, crashed or was
// started again), so that what the keyring can do is looked at again without waiting for the
// user to do something.
class KeyringWatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // Emitted on the thread that made the watcher, once for each change of the service's owner:
    // a restart is two changes, gone and back.
    void changed();
};
