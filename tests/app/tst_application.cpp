// The tray application's frame: the mark, the tray label that follows a real store, the profiles
// window opened from the panel, and the real executable's start as a user meets it.
#include "AppMark.h"
#include "EnvTextView.h"
#include "MenuView.h"
#include "ProfileSegment.h"
#include "ProfileStorage.h"
#include "ProfilesView.h"
#include "ProjectList.h"
#include "ProjectRow.h"
#include "QuorvelApp.h"
#include "SectionHeader.h"
#include "SidebarRow.h"
#include "Store.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestStoreServices.h"
#include "TrayItemAppearance.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QColor markColour(30, 30, 30);

// The colour at a point of the 18 by 18 canvas, in an image drawn at the given pixel ratio.
QColor colourAt(const QImage& image, qreal x, qreal y, qreal ratio)
{
    // Truncates to the pixel that contains the point: (4, 4.5) is pixel (4, 4) at ratio 1 and
    // pixel (8, 9) at ratio 2.
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

// Drawn in that colour, edges smoothed: at 1x the 1.4-point lines cover no pixel completely.
bool isPaintedWith(const QColor& pixel, const QColor& colour)
{
    // Half coverage is enough, as smoothed edges lower only the alpha. rgb() leaves the alpha out,
    // so the comparison is of the colour alone.
    return pixel.alpha() >= 0x80 && pixel.rgb() == colour.rgb();
}

QProcessEnvironment environmentWithout(const QStringList& names)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names) {
        environment.remove(name);
    }
    return environment;
}

} // namespace

class ApplicationTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so tests that use it need different names inside it; it is
    // removed together with the test object.
    QTemporaryDir m_root;

    QString dir(const QString& relative) const { return m_root.path() + u'/' + relative; }

    // The .env file is written before the folder is added, so the store finds it there. The result
    // is a copy of the last project in the list, which assumes that the store appends; later
    // changes in the store do not reach the copy, but its id stays usable.
    Project addProject(Store& store, const QString& name, const QByteArray& env)
    {
        const QString folder = dir(name);
        QDir().mkpath(folder);
        writeFile(folder + u"/.env"_s, env);
        store.addProject(folder);
        return store.projects().last();
    }

    static ProfilesView* visibleProfilesWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ProfilesView*>(widget);
            if (window && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void markPixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("tinted");
        // Two ratios, each without and with a tint, make four rows.
        for (const qreal ratio : {1.0, 2.0}) {
            QTest::addRow("%gx, no tint", ratio) << ratio << false;
            QTest::addRow("%gx, tint", ratio) << ratio << true;
        }
    }

    // The hole of the bar shows through without a tint and is covered by the dot with one; the
    // bar and both rows are drawn in the mark's colour.
    void markPixels()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, tinted);
        const QColor red = QColor::fromRgbF(1.0f, 0.35f, 0.37f);
        const QPixmap pixmap =
            appMarkPixmap(18, ratio, markColour, tinted ? std::optional(red) : std::nullopt);
        QCOMPARE(pixmap.size(), QSize(qRound(18 * ratio), qRound(18 * ratio)));
        const QImage image = pixmap.toImage();

        const QColor hole = colourAt(image, 4, 4.5, ratio);
        if (tinted) {
            QVERIFY(isPaintedWith(hole, red));
        } else {
            QCOMPARE(hole.alpha(), 0);
        }
        QVERIFY(isPaintedWith(colourAt(image, 12, 4.5, ratio), markColour));   // the bar
        QVERIFY(isPaintedWith(colourAt(image, 3.5, 10.5, ratio), markColour)); // first dot
        QVERIFY(isPaintedWith(colourAt(image, 11, 10.5, ratio), markColour));  // first line
        QVERIFY(isPaintedWith(colourAt(image, 3.5, 14.5, ratio), markColour)); // second dot
        QVERIFY(isPaintedWith(colourAt(image, 10, 14.5, ratio), markColour));  // second line
        QCOMPARE(colourAt(image, 14.5, 15, ratio).alpha(), 0); // the second line is shorter
        QCOMPARE(colourAt(image, 9, 8.5, ratio).alpha(), 0);   // between the bar and the rows
    }

    // Tray hosts pick a pixmap by pixel size; every size they ask for is there, drawn for it.
    void trayIconSizes()
    {
        const QIcon icon = TrayItemAppearance{}.icon(markColour);
        for (const int pixels : {16, 22, 24, 32, 48, 64}) {
            QCOMPARE(icon.pixmap(QSize(pixels, pixels), 1.0).size(), QSize(pixels, pixels));
        }
    }

    void labelFollowsStore()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        Store store({}, testStoreServices(dir(u"config"_s)));
        QCOMPARE(trayItemAppearance(store), TrayItemAppearance{});
        QCOMPARE(TrayItemAppearance{}.accessibleName(), u"Quorvel"_s);
        QVERIFY(!TrayItemAppearance{}.tint());

        addProject(store, u"web"_s, "A=1\n");
        const TrayItemAppearance greenActive = trayItemAppearance(store);
        QCOMPARE(greenActive.accessibleName(), u"Quorvel, default active"_s);
        QCOMPARE(greenActive.tint()->rgb(), QColor::fromRgbF(0.20f, 0.78f, 0.48f).rgb());
        const Project api = addProject(store, u"api"_s, "A=1\n");
        QVERIFY(store.saveProfile(u"P=1\n"_s, u"production"_s, api.id));
        QCOMPARE(store.switchProfile(u"production"_s, api.id, false), SwitchOutcome::switched);
        const TrayItemAppearance redActive = trayItemAppearance(store);
        QCOMPARE(redActive.mostSevereActive, std::optional(u"production"_s));
        QCOMPARE(redActive.accessibleName(), u"Quorvel, production active"_s);
        QCOMPARE(redActive.tint()->rgb(), QColor::fromRgbF(1.0f, 0.35f, 0.37f).rgb());

        writeFile(dir(u"web/.env"_s), "A=1\nEDITED=1\n");
        QSignalSpy refreshed(&store, &Store::warningsChanged);
        store.refreshWarnings();
        QVERIFY(refreshed.wait(10000));
        const TrayItemAppearance attention = trayItemAppearance(store);
        QVERIFY(attention.needsAttention);
        QCOMPARE(attention.accessibleName(), u"Quorvel, needs attention"_s);
        QVERIFY(!attention.icon(markColour).isNull());
    }

    // Qt would abort with a core and lines of its own; the user gets one line and status 1,
    // whatever is missing.
    void withoutDisplaySaysSoInOneLine_data()
    {
        QTest::addColumn<QStringList>("variables"); // NAME=value; the display variables unset else
        QTest::addColumn<QByteArray>("cause");
        QTest::addRow("no display at all")
            << QStringList{} << QByteArray("neither DISPLAY nor WAYLAND_DISPLAY is set");
        QTest::addRow("an X server that is not there")
            << QStringList{u"DISPLAY=:999"_s} << QByteArray("DISPLAY=:999 can't be reached");
        QTest::addRow("X11 asked for by name")
            << QStringList{u"DISPLAY=:999"_s, u"QT_QPA_PLATFORM=xcb"_s}
            << QByteArray("DISPLAY=:999 can't be reached");
        QTest::addRow("a malformed display name")
            << QStringList{u"DISPLAY=nonsense"_s}
            << QByteArray("DISPLAY=nonsense can't be reached");
        QTest::addRow("a compositor that is not there")
            << QStringList{u"WAYLAND_DISPLAY=wayland-999"_s, u"XDG_SESSION_TYPE=wayland"_s}
            << QByteArray("WAYLAND_DISPLAY=wayland-999 can't be reached");
        QTest::addRow("neither of two")
            << QStringList{u"WAYLAND_DISPLAY=wayland-999"_s, u"DISPLAY=:999"_s}
            << QByteArray("WAYLAND_DISPLAY=wayland-999 and DISPLAY=:999 can't be reached");
        QTest::addRow("control characters escaped")
            << QStringList{u"DISPLAY=:9\x1b[2J"_s}
            << QByteArray("DISPLAY=:9\\x1b[2J can't be reached");
    }

    void withoutDisplaySaysSoInOneLine()
    {
        QFETCH(QStringList, variables);
        QFETCH(QByteArray, cause);
        QProcessEnvironment environment = environmentWithout(
            {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_SESSION_TYPE"_s});
        for (const QString& variable : variables) {
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        QProcess quorvel;
        quorvel.setProcessEnvironment(environment);
        quorvel.start(TestPaths::quorvelBinary(), {});
        QVERIFY(quorvel.waitForFinished(10000));
        QCOMPARE(quorvel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quorvel.readAllStandardError(),
                 "quorvel: no display to show the tray on (" + cause +
                     "); start Quorvel in your desktop session, or run a command: quorvel help\n");
        QCOMPARE(quorvel.readAllStandardOutput(), QByteArray());
        QCOMPARE(quorvel.exitCode(), 1);
    }

    // Only one instance of the user runs, so only one ever writes the project list; one that
    // was killed does not keep the next from starting.
    void oneInstance()
    {
        QUORVEL_REQUIRE_PRIVATE_KEYRING();
        QProcess first;
        first.start(TestPaths::quorvelBinary(), {});
        QVERIFY(first.waitForStarted());
        QVERIFY(!first.waitForFinished(1500)); // it stays

        QProcess second;
        second.start(TestPaths::quorvelBinary(), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray("Quorvel is already running.\n"));

        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        third.start(TestPaths::quorvelBinary(), {});
        QVERIFY(third.waitForStarted());
        QVERIFY2(!third.waitForFinished(1500), third.readAllStandardOutput().constData());
        third.kill();
        third.waitForFinished(5000);
    }

    // "Edit Profiles" opens the profiles window; closed, it goes, and opens afresh.
    void profilesWindowFromThePanel()
    {
        QTemporaryDir root;
        QuorvelApp app(std::make_unique<Store>(QList<Project>{},
                                               testStoreServices(root.path() + u"/config"_s)));
        MenuView* panel = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<MenuView*>(widget)) {
                panel = view;
            }
        }
        QVERIFY(panel);
        QPointer<ProfilesView> first;
        for (int opening = 0; opening < 2; ++opening) {
            panel->findChild<QAbstractButton*>(u"editProfilesRow"_s)->click();
            ProfilesView* window = nullptr;
            QTRY_VERIFY((window = visibleProfilesWindow()));
            QCOMPARE(window->windowTitle(), u"Profiles"_s);
            QCOMPARE(window->size(), QSize(760, 480));
            if (opening == 0) {
                first = window;
                // A second click shows the same window.
                panel->findChild<QAbstractButton*>(u"editProfilesRow"_s)->click();
                QCOMPARE(visibleProfilesWindow(), window);
                window->close();
                QTRY_VERIFY(!first);
            } else {
                QVERIFY(window != first.data());
            }
        }
    }

    // The running application takes in what terminal commands change, and what it changes itself
    // meanwhile survives: its panel and profiles window on the user's own list and keyring.
    void terminalCommandsReachTheRunningApplication()
    {
        QuorvelApp app(QuorvelApp::makeUserStore());
        MenuView* panel = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<MenuView*>(widget)) {
                panel = view;
            }
        }
        QVERIFY(panel);
        panel->findChild<QAbstractButton*>(u"editProfilesRow"_s)->click();
        ProfilesView* window = nullptr;
        QTRY_VERIFY((window = visibleProfilesWindow()));

        const auto quorvel = [](const QStringList& arguments, const QString& folder) {
            auto* process = new QProcess;
            process->setWorkingDirectory(folder);
            process->start(TestPaths::quorvelBinary(), arguments);
            process->closeWriteChannel();
            return process;
        };
        const auto finished = [](QProcess* process) {
            const bool ended = process->waitForFinished(20000) && process->exitCode() == 0;
            delete process;
            return ended;
        };
        const QString api = dir(u"cli-api"_s);
        const QString web = dir(u"cli-web"_s);
        for (const QString& folder : {api, web}) {
            QDir().mkpath(folder);
            writeFile(folder + u"/.env"_s, "A=default\n");
            writeFile(folder + u"/.env.staging"_s, "A=staging\n");
        }

        QVERIFY(finished(quorvel({u"add"_s, api}, api)));
        QTRY_VERIFY(panel->findChild<ProjectRow*>(u"projectRow:cli-api"_s));
        QTRY_COMPARE(window->findChildren<SectionHeader*>(u"sectionHeader"_s).size(), 1);

        // The panel switches while a terminal adds the second project.
        QProcess* adding = quorvel({u"add"_s, web}, web);
        auto* staging = panel->findChild<ProjectRow*>(u"projectRow:cli-api"_s)
                            ->findChild<ProfileSegment*>(u"segment:staging"_s);
        QTest::mouseClick(staging, Qt::LeftButton);
        QVERIFY(finished(adding));
        QTRY_VERIFY(panel->findChild<ProjectRow*>(u"projectRow:cli-web"_s));
        QTRY_COMPARE(window->findChildren<SectionHeader*>(u"sectionHeader"_s).size(), 2);
        QTRY_COMPARE(readFile(api + u"/.env"_s), QByteArray("A=staging\n"));
        QTRY_VERIFY(panel->findChild<ProjectRow*>(u"projectRow:cli-api"_s)
                        ->findChild<ProfileSegment*>(u"segment:staging"_s)
                        ->isActive());

        // And the other way: a terminal switches back, and the panel follows.
        QVERIFY(finished(quorvel({u"switch"_s, u"default"_s}, api)));
        QTRY_VERIFY(panel->findChild<ProjectRow*>(u"projectRow:cli-api"_s)
                        ->findChild<ProfileSegment*>(u"segment:default"_s)
                        ->isActive());
        const XdgPreferenceStore preferences;
        const QList<Project> stored = loadPersistedProjects(preferences).projects;
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].active, std::optional<QString>(u"default"_s));
    }

    void quitAsksAboutUnsavedText_data()
    {
        QTest::addColumn<QString>("answer"); // empty: nothing typed, nothing asked
        QTest::addColumn<bool>("quits");
        QTest::addRow("nothing unsaved") << QString() << true;
        QTest::addRow("discard") << u"discardButton"_s << true;
        QTest::addRow("cancel") << u"cancelButton"_s << false;
    }

    // "Quit Quorvel" asks first while the profiles window holds unsaved text, and quits after
    // the answer; all of it runs in the application's own event loop, as a user meets it.
    void quitAsksAboutUnsavedText()
    {
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        QTemporaryDir root;
        auto store = std::make_unique<Store>(QList<Project>{},
                                             testStoreServices(root.path() + u"/config"_s));
        QDir().mkpath(root.path() + u"/app"_s);
        writeFile(root.path() + u"/app/.env"_s, "A=1\n");
        writeFile(root.path() + u"/app/.env.staging"_s, "A=2\n");
        store->addProject(root.path() + u"/app"_s);
        QuorvelApp app(std::move(store));
        MenuView* panel = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<MenuView*>(widget)) {
                panel = view;
            }
        }
        QVERIFY(panel);
        panel->findChild<QAbstractButton*>(u"editProfilesRow"_s)->click();
        QPointer<ProfilesView> window;
        QTRY_VERIFY((window = visibleProfilesWindow()));
        for (SidebarRow* row : window->findChildren<SidebarRow*>(u"sidebarRow"_s)) {
            if (row->accessibleName().section(u", "_s, 0, 0) == u"staging") {
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
            }
        }
        auto* text = window->findChild<EnvTextView*>(u"envTextView"_s);
        QVERIFY(text && text->isVisible());
        if (!answer.isEmpty()) {
            text->setFocus();
            QTest::keyClicks(text, u"MINE=1"_s);
        }

        constexpr int stayed = 3;
        // A quit that does not come leaves the loop this way; the second timer is only there so
        // that a fault ends the test instead of hanging it.
        QTimer stay;
        stay.setSingleShot(true);
        connect(&stay, &QTimer::timeout, this, [] { QCoreApplication::exit(stayed); });
        QTimer fault;
        fault.setSingleShot(true);
        connect(&fault, &QTimer::timeout, this, [] { QCoreApplication::exit(-1); });
        QTimer::singleShot(0, panel,
                           [panel] { panel->findChild<QAbstractButton*>(u"quitRow"_s)->click(); });
        QTimer answering;
        answering.setInterval(10);
        connect(&answering, &QTimer::timeout, this, [&] {
            auto* question =
                window ? window->findChild<QMessageBox*>(u"unsavedChangesAlert"_s) : nullptr;
            if (!question || !question->isVisible()) {
                return;
            }
            answering.stop();
            question->findChild<QAbstractButton*>(answer)->click();
            if (!quits) {
                stay.start(300);
            }
        });
        answering.start();
        fault.start(30000);
        QCOMPARE(QApplication::exec(), quits ? 0 : stayed);
        QCOMPARE(window && window->isVisible(), !quits);
    }
};

// The .moc file is included after this because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
