#include "KeyringControl.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <gio/gio.h>
#include <thread>

namespace {

// Serves both as the destination of the secret calls and as the name whose owner counts as the
// running daemon.
constexpr const char* secretsName = "org.freedesktop.secrets";
constexpr const char* servicePath = "/org/freedesktop/secrets";

const char* const prompterXml = R"(<node>
  <interface name="org.gnome.keyring.internal.Prompter">
    <method name="BeginPrompting"><arg name="callback" type="o" direction="in"/></method>
    <method name="PerformPrompt">
      <arg name="callback" type="o" direction="in"/><arg name="type" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="in"/><arg name="exchange" type="s" direction="in"/>
    </method>
    <method name="StopPrompting"><arg name="callback" type="o" direction="in"/></method>
  </interface>
</node>)";

// A synchronous call on the shared session connection; the reply, or null on any error.
GVariant* callSecrets(const char* path, const char* interface, const char* method,
                      GVariant* parameters)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        // The parameters arrive as a floating value that the call would have consumed. No call
        // happens here, so sinking and dropping the reference frees them.
        g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    // Waits at most 10 seconds for the answer; a timeout gives null like any other error. The
    // caller must unref a reply.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, secretsName, path, interface, method, parameters, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

// The object path behind the alias "default", or an empty array when the call fails.
QByteArray defaultCollection()
{
    GVariant* reply = callSecrets(servicePath, "org.freedesktop.Secret.Service", "ReadAlias",
                                  g_variant_new("(s)", "default"));
    if (!reply) {
        return {};
    }
    // The "&o" format lends a pointer into the reply, so the path is copied before the reply is
    // released.
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    const QByteArray result(path);
    g_variant_unref(reply);
    return result;
}

// A question to the bus itself; the reply, or null on any error.
GVariant* callBus(const char* method, GVariant* parameters, const GVariantType* replyType)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    // A reply of another type than replyType counts as an error and gives null, so callers can
    // unpack the result without checking its type.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        parameters, replyType, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

// The process that owns the service's name; 0 when none does.
pid_t daemonProcess()
{
    GVariant* reply = callBus("GetConnectionUnixProcessID", g_variant_new("(s)", secretsName),
                              G_VARIANT_TYPE("(u)"));
    if (!reply) {
        return 0;
    }
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid_t(pid);
}

// Also false when the bus itself cannot be asked.
bool hasOwner()
{
    GVariant* reply =
        callBus("NameHasOwner", g_variant_new("(s)", secretsName), G_VARIANT_TYPE("(b)"));
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    return owned;
}

} // namespace

// Owns the prompter's name on a connection of its own, served by a thread of its own, so that
// it answers even while the test's thread waits in a synchronous keyring call.
class KeyringControl::Prompter
{
public:
    explicit Prompter(std::atomic<int>& promptsShown)
        : m_promptsShown(promptsShown), m_context(g_main_context_new()),
          m_loop(g_main_loop_new(m_context, FALSE))
    {}

    // The thread is joinable only after a successful start(). It must have ended before the
    // connection, loop and context it uses are released.
    ~Prompter()
    {
        if (m_thread.joinable()) {
            // The quit is queued in the context and runs inside the loop. Called directly, it
            // could come before the new thread has entered g_main_loop_run() and be lost, and
            // join() would then wait forever.
            g_main_context_invoke(
                m_context,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                m_loop);
            m_thread.join();
        }
        if (m_connection) {
            g_object_unref(m_connection);
        }
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    bool start()
    {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!address) {
            return false;
        }
        // GDBus delivers method calls to the context that is the thread's default at registration,
        // so the private context is pushed before the object is registered. It is popped again
        // before the serving thread starts, because only one thread can own a context at a time.
        g_main_context_push_thread_default(m_context);
        m_connection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        // The object is registered before the name is requested, so whoever sees the name finds an
        // object that can answer.
        const bool serving = m_connection && registerPrompter() && ownName();
        g_main_context_pop_thread_default(m_context);
        if (serving) {
            m_thread = std::thread([this] {
                // The method handler attaches its timer to the thread's default context. Without
                // this push the timer would land in the global context, which this loop does not
                // run.
                g_main_context_push_thread_default(m_context);
                g_main_loop_run(m_loop);
                g_main_context_pop_thread_default(m_context);
            });
        }
        return serving;
    }

private:
    // All three methods of the interface end in the same handler: each call adds one to the count
    // and is answered with the Dismissed error 200 ms later.
    bool registerPrompter()
    {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(prompterXml, nullptr);
        if (!node) {
            return false;
        }
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               GDBusMethodInvocation* invocation, gpointer self) {
                static_cast<Prompter*>(self)->m_promptsShown++;
                // The person looks at the prompt for a moment and closes it.
                GSource* moment = g_timeout_source_new(200);
                // The answer comes from a timer, so the loop stays free in the meantime. Returning
                // the error also uses up the invocation, so the timer must fire only once.
                g_source_set_callback(
                    moment,
                    [](gpointer call) {
                        g_dbus_method_invocation_return_dbus_error(
                            static_cast<GDBusMethodInvocation*>(call),
                            "org.gnome.keyring.Prompter.Dismissed", "dismissed");
                        return G_SOURCE_REMOVE;
                    },
                    invocation, nullptr);
                g_source_attach(moment, g_main_context_get_thread_default());
                // The context holds its own reference to the attached timer; this drops only the
                // local one.
                g_source_unref(moment);
            },
            nullptr,
            nullptr,
            {}};
        const guint id =
            g_dbus_connection_register_object(m_connection, "/org/gnome/keyring/Prompter",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        // The registration keeps its own reference to the interface description, so the parsed
        // node can go.
        g_dbus_node_info_unref(node);
        return id != 0;
    }

    // With flags 0 the bus queues a request for a name that is already taken and answers 2. Only 1
    // means that calls to the name arrive here.
    bool ownName()
    {
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 0u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (!reply) {
            return false;
        }
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1; // the primary owner
    }

    // The counter belongs to the KeyringControl object. It is atomic because the serving thread
    // raises it while the test's thread reads it.
    std::atomic<int>& m_promptsShown;
    GMainContext* m_context;
    GMainLoop* m_loop;
    GDBusConnection* m_connection = nullptr;
    std::thread m_thread;
};

// Defined here because the unique_ptr member needs the complete Prompter type to destroy it.
KeyringControl::KeyringControl() = default;
KeyringControl::~KeyringControl() = default;

bool KeyringControl::standInForPrompter()
{
    m_prompter = std::make_unique<Prompter>(m_promptsShown);
    return m_prompter->start();
}

// True means that the service answered the call; what the reply says is not looked at.
bool KeyringControl::lock()
{
    const QByteArray collection = defaultCollection();
    if (collection.isEmpty()) {
        return false;
    }
    // The "^ao" format reads the paths up to the null pointer that ends the array.
    const char* paths[] = {collection.constData(), nullptr};
    GVariant* reply = callSecrets(servicePath, "org.freedesktop.Secret.Service", "Lock",
                                  g_variant_new("(^ao)", paths));
    if (!reply) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The keyring daemon's own interface for unlocking with a known password, over a session that
// sends the password in the clear: the private test bus only.
bool KeyringControl::unlock(const QByteArray& password)
{
    const QByteArray collection = defaultCollection();
    GVariant* opened = callSecrets(servicePath, "org.freedesktop.Secret.Service", "OpenSession",
                                   g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (collection.isEmpty() || !opened) {
        return false;
    }
    GVariant* output = nullptr;
    const gchar* session = nullptr;
    // "v" hands over a new reference that must be released, while "&o" only lends the session
    // path, which lives as long as the opened reply.
    g_variant_get(opened, "(v&o)", &output, &session);
    // The secret's four parts are the session, the parameters (empty in a plain session), the
    // password bytes and the content type. The password goes with its length, so a zero byte would
    // not cut it short.
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.constData(), gsize(password.size()),
                                  1),
        "text/plain");
    GVariant* reply = callSecrets(
        servicePath, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
        "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", collection.constData(), secret));
    g_variant_unref(output);
    g_variant_unref(opened);
    if (!reply) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool KeyringControl::killDaemon()
{
    const pid_t pid = daemonProcess();
    if (pid <= 0) {
        return false;
    }
    // The daemon's environment says where its keyring files are: the session's home, not the
    // test's own.
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Entries in environ each end with a zero byte: "A=1\0B=2\0" splits into "A=1", "B=2" and an
    // empty piece, which is skipped. This has to happen before the kill, since the process's /proc
    // entry goes away with it.
    m_daemonEnvironment.clear();
    for (const QByteArray& entry : environment.readAll().split('\0')) {
        if (!entry.isEmpty()) {
            m_daemonEnvironment.append(QString::fromLocal8Bit(entry));
        }
    }
    if (::kill(pid, SIGKILL) != 0) {
        return false;
    }
    // The bus lets the name go when it sees the daemon's connection close.
    const QDeadlineTimer deadline(10000);
    while (hasOwner() && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more, so the result rests on the name and not on whether the deadline passed.
    return !hasOwner();
}

// Works only after killDaemon() has saved an environment; before that it returns false without
// starting anything.
bool KeyringControl::startDaemon(const QByteArray& password)
{
    if (m_daemonEnvironment.isEmpty()) {
        return false;
    }
    QProcess daemon;
    daemon.setEnvironment(m_daemonEnvironment);
    // The daemon stays after the starting process ends, holding what it was given for output.
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!daemon.waitForStarted()) {
        return false;
    }
    // The daemon reads the password from standard input up to its end, so the channel is closed
    // right after the write.
    daemon.write(password);
    daemon.closeWriteChannel();
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
        return false;
    }
    // The daemon owns the name a little after the starting process ends.
    QProcess wait;
    wait.setEnvironment(m_daemonEnvironment);
    wait.start(QStringLiteral("gdbus"),
               {QStringLiteral("wait"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                QStringLiteral("10"), QString::fromLatin1(secretsName)});
    // The limit of 15 seconds lies above gdbus's own 10, so a name that never appears normally
    // shows as a failing exit code.
    return wait.waitForFinished(15000) && wait.exitCode() == 0;
}

bool KeyringControl::isDaemonRunning() const
{
    return hasOwner();
}
