// The tray item and its panel on a real X desktop: Xvfb with a tray host, the real executable,
// clicks from xdotool, and what the X server then maps, where.
#include "TestDesktop.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The panel is known by its width; its height follows its content.
const QSize panelSize(360, 0);
const QSize iconSize(22, 22);
// The application looks for a tray that starts late five times, 5 s apart.
constexpr int desktopMs = 15000;
constexpr int lateTrayMs = 40000;

std::optional<TestDesktop::Window> windowSized(const TestDesktop& desktop, qint64 pid, QSize size)
{
    for (const TestDesktop::Window& window : desktop.windowsOf(pid)) {
        const QSize found = window.geometry.size();
        if (found.width() == size.width() &&
            (size.height() == 0 || found.height() == size.height())) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<TestDesktop::Window> waitForWindow(const TestDesktop& desktop, qint64 pid, QSize size,
                                                 int timeoutMs = desktopMs)
{
    std::optional<TestDesktop::Window> found;
    if (!QTest::qWaitFor([&] { return (found = windowSized(desktop, pid, size)).has_value(); },
                         timeoutMs)) {
        return std::nullopt;
    }
    return found;
}

bool waitForNoWindow(const TestDesktop& desktop, qint64 pid, QSize size)
{
    return QTest::qWaitFor([&] { return !windowSized(desktop, pid, size); }, desktopMs);
}

// A point of the screen that the panel does not cover, in the other half.
QPoint outside(const QRect& panel, const QRect& screen)
{
    return panel.center().y() >= screen.center().y()
               ? QPoint(10, 10)
               : QPoint(screen.right() - 10, screen.bottom() - 10);
}

// The test's folder goes with it; QUORVEL_TEST_SCREENSHOTS names a folder that keeps a copy.
void printScreenshot(const TestDesktop& desktop, const char* name)
{
    QString file = QString::fromLatin1(QTest::currentTestFunction()) + u'-';
    if (QTest::currentDataTag()) {
        file += QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u'-';
    }
    file += QString::fromLatin1(name);
    const QString path = desktop.screenshot(file);
    if (path.isEmpty()) {
        return;
    }
    qInfo("screenshot: %s", qPrintable(path));
    const QString kept = qEnvironmentVariable("QUORVEL_TEST_SCREENSHOTS");
    if (!kept.isEmpty() && QDir().mkpath(kept)) {
        QFile::copy(path, kept + u'/' + QFileInfo(path).fileName());
    }
}

// The bus name of the one item registered with the watcher, read as gdbus prints it.
} // namespace

class TrayDesktopTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_desktops = 0;

    QString desktopFolder()
    {
        const QString folder = m_root.path() + u"/desktop"_s + QString::number(++m_desktops);
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QStringList absent = TestDesktop::missing(
            {u"Xvfb"_s, u"trayer"_s, u"xdotool"_s, u"xwininfo"_s, u"dbus-daemon"_s, u"gdbus"_s});
        if (!absent.isEmpty()) {
            QSKIP(qPrintable(u"missing "_s + absent.join(u", "_s) +
                             u" (run scripts/install-deps.sh)"_s));
        }
        QVERIFY(m_root.isValid());
    }

    void popupBesideTrayItem_data()
    {
        QTest::addColumn<QStringList>("trayer");
        QTest::addColumn<bool>("above");
        QTest::addColumn<Qt::Alignment>("across");
        const auto tray = [](const char* edge, const char* align) {
            return QStringList{u"--edge"_s, QString::fromLatin1(edge), u"--align"_s,
                               QString::fromLatin1(align)};
        };
        QTest::addRow("bottom right, kept on the screen")
            << tray("bottom", "right") << true << Qt::Alignment(Qt::AlignRight);
        QTest::addRow("bottom centre")
            << tray("bottom", "center") << true << Qt::Alignment(Qt::AlignHCenter);
        QTest::addRow("top left, kept on the screen")
            << tray("top", "left") << false << Qt::Alignment(Qt::AlignLeft);
        QTest::addRow("top centre")
            << tray("top", "center") << false << Qt::Alignment(Qt::AlignHCenter);
    }

    // A click on the docked item maps a popup of the panel's size against the item, above it
    // at the bottom of the screen and below it at the top; a click elsewhere or a second click
    // on the item closes it, and the second click does not open it again.
    void popupBesideTrayItem()
    {
        QFETCH(QStringList, trayer);
        QFETCH(bool, above);
        QFETCH(Qt::Alignment, across);
        TestDesktop desktop(desktopFolder());
        QVERIFY(desktop.start());
        QVERIFY(desktop.startTrayer(trayer));
        QProcess& quorvel = desktop.startQuorvel();
        QVERIFY(quorvel.waitForStarted());
        const std::optional<TestDesktop::Window> icon =
            waitForWindow(desktop, quorvel.processId(), iconSize);
        QVERIFY2(icon, "no docked tray item");
        QVERIFY(!windowSized(desktop, quorvel.processId(), panelSize));

        QVERIFY(desktop.clickWindow(icon->id));
        std::optional<TestDesktop::Window> panel =
            waitForWindow(desktop, quorvel.processId(), panelSize);
        QVERIFY2(panel, "no panel after a click on the item");
        printScreenshot(desktop, "open");
        const QRect item = icon->geometry;
        const QRect shown = panel->geometry;
        QVERIFY(panel->overrideRedirect); // a popup, not a window the window manager places
        QVERIFY(desktop.screen().contains(shown));
        if (above) {
            QCOMPARE(shown.bottom() + 1, item.top());
        } else {
            QCOMPARE(shown.top(), item.bottom() + 1);
        }
        if (across == Qt::AlignLeft) {
            QCOMPARE(shown.left(), desktop.screen().left());
        } else if (across == Qt::AlignRight) {
            QCOMPARE(shown.right(), desktop.screen().right());
        } else {
            QCOMPARE(shown.left(), item.center().x() - panelSize.width() / 2);
        }
        QVERIFY(shown.left() <= item.center().x() && item.center().x() <= shown.right());

        QVERIFY(desktop.click(outside(shown, desktop.screen())));
        QVERIFY2(waitForNoWindow(desktop, quorvel.processId(), panelSize),
                 "a click elsewhere left the panel open");

        QVERIFY(desktop.clickWindow(icon->id));
        QVERIFY(waitForWindow(desktop, quorvel.processId(), panelSize));
        QVERIFY(desktop.clickWindow(icon->id));
        QVERIFY2(waitForNoWindow(desktop, quorvel.processId(), panelSize),
                 "a second click on the item left the panel open");
        // Whatever reaches the application late from that click must not reopen the panel.
        QTest::qWait(500);
        QVERIFY(!windowSized(desktop, quorvel.processId(), panelSize));
        QCOMPARE(quorvel.state(), QProcess::Running);
    }

    // Where the tray is a StatusNotifierItem host the item's place is unknown: the panel opens
    // at the pointer that clicked it.
    void popupAtPointerThroughStatusNotifierItem()
    {
        if (!TestDesktop::missing({u"status-notifier-watcher"_s}).isEmpty()) {
            QSKIP("status-notifier-watcher is missing (run scripts/install-deps.sh)");
        }
        TestDesktop desktop(desktopFolder());
        QVERIFY(desktop.start());
        QVERIFY(desktop.startStatusNotifierWatcher());
        QProcess& quorvel = desktop.startQuorvel();
        QVERIFY(quorvel.waitForStarted());
        QString item;
        QVERIFY2(QTest::qWaitFor([&] { return !(item = desktop.registeredItem()).isEmpty(); },
                                 desktopMs),
                 "the item never registered with the watcher");

        const QPoint pointer(700, 600);
        QVERIFY(desktop.run(u"xdotool"_s, {u"mousemove"_s, u"700"_s, u"600"_s}));
        desktop.activateItem(item, pointer);
        const std::optional<TestDesktop::Window> panel =
            waitForWindow(desktop, quorvel.processId(), panelSize);
        QVERIFY2(panel, "no panel after the host activated the item");
        printScreenshot(desktop, "open");
        const int height = panel->geometry.height();
        QCOMPARE(panel->geometry,
                 QRect(QPoint(pointer.x() - panelSize.width() / 2, pointer.y() - height),
                       QSize(panelSize.width(), height)));

        QVERIFY(desktop.click(QPoint(10, 10)));
        QVERIFY(waitForNoWindow(desktop, quorvel.processId(), panelSize));
    }

    // Without a tray the panel is an ordinary window, so that the application can be reached;
    // a tray host that starts later still gets the item.
    void windowWithoutTrayThenLateTray()
    {
        TestDesktop desktop(desktopFolder());
        QVERIFY(desktop.start());
        QProcess& quorvel = desktop.startQuorvel();
        QVERIFY(quorvel.waitForStarted());
        const std::optional<TestDesktop::Window> window =
            waitForWindow(desktop, quorvel.processId(), panelSize);
        QVERIFY2(window, "no window without a tray");
        QVERIFY(!window->overrideRedirect);
        QCOMPARE(desktop.run(u"xdotool"_s, {u"getwindowname"_s, QString::number(window->id)}),
                 std::optional(u"Quorvel\n"_s));

        QVERIFY(desktop.startTrayer({u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s}));
        QVERIFY2(waitForWindow(desktop, quorvel.processId(), iconSize, lateTrayMs),
                 "the item never docked in the tray that started late");
        QVERIFY(windowSized(desktop, quorvel.processId(), panelSize)); // the window stays
    }

    // A second start asks the running instance for its panel and ends; after the instance was
    // killed the next start becomes the instance, and answers the one after it.
    void secondStartHandsOver()
    {
        TestDesktop desktop(desktopFolder());
        QVERIFY(desktop.start());
        QVERIFY(desktop.startTrayer({u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s}));
        QProcess& first = desktop.startQuorvel();
        QVERIFY(first.waitForStarted());
        QVERIFY2(waitForWindow(desktop, first.processId(), iconSize), "no docked tray item");

        QProcess& second = desktop.startQuorvel();
        QVERIFY(second.waitForFinished(desktopMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(waitForWindow(desktop, first.processId(), panelSize),
                 "the running instance did not show its panel");
        printScreenshot(desktop, "handed-over");

        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(desktopMs));
        QProcess& third = desktop.startQuorvel();
        QVERIFY(third.waitForStarted());
        QVERIFY2(waitForWindow(desktop, third.processId(), iconSize),
                 "the start after a killed instance did not become the instance");
        QCOMPARE(third.state(), QProcess::Running);

        QProcess& fourth = desktop.startQuorvel();
        QVERIFY(fourth.waitForFinished(desktopMs));
        QCOMPARE(fourth.exitCode(), 0);
        QVERIFY2(waitForWindow(desktop, third.processId(), panelSize),
                 "the new instance did not take the hand-over");
    }

    // Without a session bus there is no one to hand over to: the second start says so and
    // ends, and the instance keeps running.
    void secondStartWithoutBus()
    {
        const QString runtime = desktopFolder();
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        environment.remove(u"DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(TestPaths::quorvelBinary(), {});
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(runtime + u"/com.quorvel.app.lock"_s); },
                                desktopMs));

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(TestPaths::quorvelBinary(), {});
        QVERIFY(second.waitForFinished(desktopMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray("Quorvel is already running.\n"));
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(desktopMs);
    }
};

QTEST_MAIN(TrayDesktopTest)
#include "tst_traydesktop.moc"
