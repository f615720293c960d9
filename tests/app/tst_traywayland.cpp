// The tray popup on a Wayland desktop: a headless compositor and a StatusNotifierItem host of
// the test's own, the test's application a client of both. A compositor gives no popup without
// a parent window, so the panel opens as a frameless window and closes when another window takes
// the focus.
#include "TestDesktop.h"
#include "TrayPopup.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int desktopMs = 15000;
TestDesktop* desktop = nullptr;

} // namespace

class TrayWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop) {
            QSKIP("no Wayland desktop: weston, status-notifier-watcher or the Qt Wayland platform "
                  "is missing (run scripts/install-deps.sh)");
        }
        QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
    }

    void panelIsAFramelessWindowClosedByFocusLoss()
    {
        QWidget panel;
        panel.resize(360, 300);
        QSystemTrayIcon trayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
        TrayPopup popup(panel, trayIcon);
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        popup.start();
        QString item;
        QVERIFY2(QTest::qWaitFor([&] { return !(item = desktop->registeredItem()).isEmpty(); },
                                 desktopMs),
                 "the item never registered with the watcher");

        desktop->activateItem(item, QPoint(500, 700));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isVisible(), desktopMs);
        QCOMPARE(panel.windowType(), Qt::Dialog);
        QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isActiveWindow(), desktopMs);

        // Another client's window takes the focus, as a click elsewhere does.
        QProcess other;
        other.setProcessEnvironment(desktop->environment());
        other.start(u"weston-simple-shm"_s, {});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), desktopMs);
        other.terminate();
        other.waitForFinished();

        // A later click opens it again.
        QTest::qWait(200);
        desktop->activateItem(item, QPoint(500, 700));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isVisible(), desktopMs);
    }
};

// The desktop is started before the application, which connects to it when it is made.
int main(int argc, char** argv)
{
    QTemporaryDir folder;
    TestDesktop waylandDesktop(folder.path());
    const bool available =
        TestDesktop::missing({u"weston"_s, u"weston-simple-shm"_s, u"status-notifier-watcher"_s,
                              u"Xvfb"_s, u"xdotool"_s})
            .isEmpty() &&
        waylandDesktop.startWayland() && waylandDesktop.startStatusNotifierWatcher();
    if (available) {
        desktop = &waylandDesktop;
        const QProcessEnvironment environment = waylandDesktop.environment();
        for (const QString& name : {u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s,
                                    u"DBUS_SESSION_BUS_ADDRESS"_s, u"XDG_RUNTIME_DIR"_s}) {
            qputenv(name.toLocal8Bit(), environment.value(name).toLocal8Bit());
        }
    }
    QApplication application(argc, argv);
    TrayWaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traywayland.moc"
