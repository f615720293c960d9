#pragma once

#include "KeyringWatcher.h"

#include <thread>

using GDBusConnection = struct _GDBusConnection;
using GMainContext = struct _GMainContext;
using GMainLoop = struct _GMainLoop;

// Follows the owner of the Secret Service's name on the session bus. The bus's signal is taken
// on a thread of its own, so that it arrives whatever event loop the application runs, and is
// handed to the watcher's thread. Without a session bus it reports nothing.
class SecretServiceWatcher : public KeyringWatcher
{
    Q_OBJECT

public:
    explicit SecretServiceWatcher(QObject* parent = nullptr);
    ~SecretServiceWatcher() override;
    SecretServiceWatcher(const SecretServiceWatcher&) = delete;
    SecretServiceWatcher& operator=(const SecretServiceWatcher&) = delete;

private:
    bool subscribe();
    void reportChange();

    GMainContext* m_context;
    GMainLoop* m_loop;
    GDBusConnection* m_bus = nullptr;
    unsigned m_subscription = 0;
    std::thread m_thread;
};
