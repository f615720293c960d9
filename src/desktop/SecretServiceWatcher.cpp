#include "SecretServiceWatcher.h"

#include <gio/gio.h>

namespace {

constexpr const char* secretsName = "org.freedesktop.secrets";

} // namespace

SecretServiceWatcher::SecretServiceWatcher(QObject* parent)
    : KeyringWatcher(parent), m_context(g_main_context_new()),
      m_loop(g_main_loop_new(m_context, FALSE))
{
    if (!subscribe()) {
        return;
    }
    m_thread = std::thread([this] {
        g_main_context_push_thread_default(m_context);
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
}

SecretServiceWatcher::~SecretServiceWatcher()
{
    if (m_thread.joinable()) {
        g_main_context_invoke(
            m_context,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        m_thread.join();
    }
    // Nothing runs the context any more: no report can reach a watcher that is going.
    if (m_subscription) {
        g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
    }
    if (m_bus) {
        g_object_unref(m_bus);
    }
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

// The bus's own signal rather than a proxy of the service: it reports the name going and coming
// back without ever starting a daemon, and says nothing about the owner found at the start.
bool SecretServiceWatcher::subscribe()
{
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!m_bus) {
        return false;
    }
    // The signal is delivered in the context that is the thread's default when subscribing.
    g_main_context_push_thread_default(m_context);
    m_subscription = g_dbus_connection_signal_subscribe(
        m_bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", secretsName, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer self) { static_cast<SecretServiceWatcher*>(self)->reportChange(); },
        this, nullptr);
    g_main_context_pop_thread_default(m_context);
    return m_subscription != 0;
}

// Runs on the bus thread. A report still queued when the watcher is destroyed is dropped with it.
void SecretServiceWatcher::reportChange()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
}
