#include "SessionBusProbe.h"

#include <QByteArray>
#include <QTest>
#include <gio/gio.h>
#include <optional>

namespace {

// The name the bus gave the process's shared session connection: a new connection gets a new
// one. None without a session bus.
std::optional<QByteArray> sharedConnectionName()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        return std::nullopt;
    }
    const QByteArray name(g_dbus_connection_get_unique_name(bus));
    g_object_unref(bus);
    return name;
}

} // namespace

class KeyringAbsenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRunningKeyringIsFound() { QCOMPARE(findKeyringAbsence(), KeyringAbsence::none); }

    // The keyring read that follows a check asks for the same shared connection; a connection
    // closed after the check would have to be made and authenticated again.
    void theCheckedConnectionStaysForWhatFollows()
    {
        QCOMPARE(findKeyringAbsence(), KeyringAbsence::none);
        const std::optional<QByteArray> first = sharedConnectionName();
        QVERIFY(first);
        QVERIFY(!first->isEmpty());
        QCOMPARE(findKeyringAbsence(), KeyringAbsence::none);
        QCOMPARE(sharedConnectionName(), first);
    }
};

QTEST_GUILESS_MAIN(KeyringAbsenceTest)
#include "tst_keyringabsence.moc"
