#include "SessionBusProbe.h"

#include <gio/gio.h>

namespace {

constexpr char secretServiceName[] = "org.freedesktop.secrets";

// One call to the bus daemon answering a single boolean or a list of names.
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* parameters,
                 const GVariantType* replyType)
{
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, replyType,
                                       G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
}

bool nameHasOwner(GDBusConnection* bus)
{
    GVariant* reply =
        askBus(bus, "NameHasOwner", g_variant_new("(s)", secretServiceName), G_VARIANT_TYPE("(b)"));
    if (!reply) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// A keyring that the bus starts on the first request counts as there.
bool nameIsActivatable(GDBusConnection* bus)
{
    GVariant* reply = askBus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (!reply) {
        return false;
    }
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    bool found = false;
    const gchar* name = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &name)) {
        found = g_strcmp0(name, secretServiceName) == 0;
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

// GIO drops its shared session connection with the last reference, and the next g_bus_get then
// connects and authenticates anew: the keyring read that follows the check, and each question
// the store asks the bus, would pay that again. One reference kept for the process lets them
// all share the connection the check made.
void keepConnected(GDBusConnection* bus)
{
    static GDBusConnection* kept = nullptr;
    if (kept == bus) {
        g_object_unref(bus);
        return;
    }
    if (kept) {
        g_object_unref(kept);
    }
    kept = bus;
}

} // namespace

KeyringAbsence findKeyringAbsence()
{
    GError* error = nullptr;
    // The process-wide connection that libsecret shares, so asking costs no second connection.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return KeyringAbsence::noSessionBus;
    }
    const bool present = nameHasOwner(bus) || nameIsActivatable(bus);
    keepConnected(bus);
    return present ? KeyringAbsence::none : KeyringAbsence::noSecretService;
}
