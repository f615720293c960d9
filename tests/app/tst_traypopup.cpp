// Where the tray item's panel opens, and how clicks on the item open and close it.
#include "TrayPopup.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

class TrayPopupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");
        const QRect fullHd(0, 0, 1920, 1080);
        // A 22-pixel item at x 950..971 has its centre at 960: the panel spans 780..1139.
        QTest::addRow("item at the top edge: below it")
            << QRect(950, 0, 22, 22) << fullHd << QPoint(780, 22);
        QTest::addRow("item at the bottom edge: above it")
            << QRect(950, 1058, 22, 22) << fullHd << QPoint(780, 758);
        QTest::addRow("near the left edge: kept on the screen")
            << QRect(4, 1058, 22, 22) << fullHd << QPoint(0, 758);
        QTest::addRow("near the right edge: kept on the screen")
            << QRect(1894, 0, 22, 22) << fullHd << QPoint(1560, 22);
        QTest::addRow("a top bar outside the available area: not covered")
            << QRect(1800, 3, 22, 22) << QRect(0, 28, 1920, 1052) << QPoint(1560, 28);
        QTest::addRow("pointer in the lower half, no item geometry")
            << QRect(700, 600, 1, 1) << QRect(0, 0, 1024, 768) << QPoint(520, 300);
        QTest::addRow("on the middle line: above")
            << QRect(500, 499, 1, 1) << QRect(0, 0, 1000, 1000) << QPoint(320, 199);
        QTest::addRow("second screen to the right, its bottom right corner")
            << QRect(3100, 1000, 22, 22) << QRect(1920, 0, 1280, 1024) << QPoint(2840, 700);
        QTest::addRow("second screen above the first, negative coordinates")
            << QRect(-1000, -1000, 1, 1) << QRect(-1280, -1024, 1280, 1024) << QPoint(-1180, -999);
        QTest::addRow("screen lower than the panel: its top stays visible")
            << QRect(400, 190, 1, 1) << QRect(0, 0, 800, 200) << QPoint(220, 0);
    }

    // For a 360 x 300 panel.
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        QCOMPARE(TrayPopup::placement(anchor, QSize(360, 300), available), topLeft);
    }

    // Some hosts report one click twice: the panel opens once and stays open; a later click
    // closes it.
    void doubleActivationIsOneClick()
    {
        QWidget panel;
        panel.resize(360, 300);
        QSystemTrayIcon icon;
        TrayPopup popup(panel, icon);
        QSignalSpy shown(&popup, &TrayPopup::aboutToShow);

        Q_EMIT icon.activated(QSystemTrayIcon::Trigger);
        Q_EMIT icon.activated(QSystemTrayIcon::Trigger);
        QVERIFY(panel.isVisible());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(panel.windowType(), Qt::Popup);

        QTest::qWait(300);
        Q_EMIT icon.activated(QSystemTrayIcon::Trigger);
        QVERIFY(!panel.isVisible());
        QTest::qWait(300);
        Q_EMIT icon.activated(QSystemTrayIcon::DoubleClick); // only a plain click toggles
        QVERIFY(!panel.isVisible());
        Q_EMIT icon.activated(QSystemTrayIcon::Trigger);
        QVERIFY(panel.isVisible());
        QCOMPARE(shown.size(), 2); // each opening refreshes the content
    }

    // The offscreen platform has no tray: the panel is an ordinary window, titled.
    void windowWithoutTray()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QWidget panel;
        panel.resize(360, 300);
        QSystemTrayIcon icon;
        TrayPopup popup(panel, icon);
        QSignalSpy shown(&popup, &TrayPopup::aboutToShow);
        popup.start();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.windowType(), Qt::Window);
        QCOMPARE(panel.windowTitle(), u"Quorvel"_s);
        QCOMPARE(shown.size(), 1);
        QVERIFY(!icon.isVisible());

        popup.showPanel(); // a second start asks for it while it is open
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.windowType(), Qt::Window);
    }
};

QTEST_MAIN(TrayPopupTest)
#include "tst_traypopup.moc"
