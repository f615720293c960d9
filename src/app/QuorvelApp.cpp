#include "QuorvelApp.h"

#include "AddProjectPanel.h"
#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "MenuBarLabel.h"
#include "MenuView.h"
#include "PamPresenceCheck.h"
#include "PresenceDialog.h"
#include "ProjectList.h"
#include "Store.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLockFile>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int panelWidth = 360;
constexpr int maxListHeight = 460;

std::unique_ptr<Store> makeStore()
{
    StoreServices services;
    services.preferences = std::make_unique<XdgPreferenceStore>();
    services.secrets = std::make_unique<LibsecretSecretStore>();
    services.watcher = std::make_unique<InotifyFileWatcher>();
    services.loginItem =
        std::make_unique<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath());
    services.presence = std::make_unique<PresencePrompt>(std::make_unique<PamPresenceCheck>(),
                                                         std::make_unique<PresenceDialog>());
    const QList<Project> projects = loadPersistedProjects(*services.preferences);
    return std::make_unique<Store>(projects, std::move(services));
}

// The first instance of the user holds this lock for its whole run; only it ever writes the
// project list. A lock left by a killed instance is taken over.
QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u"/com.quorvel.app.lock"_s;
}

} // namespace

QuorvelApp::QuorvelApp(std::unique_ptr<Store> store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
    for (auto changed : {&Store::projectsChanged, &Store::warningsChanged})
        connect(m_store.get(), changed, this, &QuorvelApp::showLabel);
    showLabel();

    m_panel = std::make_unique<MenuView>(*m_store, panelWidth, maxListHeight);
    connect(m_panel.get(), &MenuView::addProjectRequested, this,
            [this] { showAddProjectPanel(*m_store); });
    connect(m_panel.get(), &MenuView::profilesRequested, this, &QuorvelApp::showProfilesWindow);
    connect(m_panel.get(), &MenuView::quitRequested, qApp, &QCoreApplication::quit);
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    togglePanel();
            });
    // Without a tray the panel is an ordinary window, so the program can still be used.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        m_trayIcon.show();
    } else {
        m_panel->setWindowTitle(u"Quorvel"_s);
        m_panel->show();
    }
}

QuorvelApp::~QuorvelApp() = default;

void QuorvelApp::togglePanel()
{
    if (m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    m_panel->adjustSize();
    const QRect tray = m_trayIcon.geometry();
    const QPoint anchor = tray.isValid() ? tray.center() : QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    const QRect available =
        (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    QRect frame(QPoint(anchor.x() - m_panel->width() / 2, anchor.y()), m_panel->size());
    if (anchor.y() > available.center().y())
        frame.moveBottom(anchor.y());
    frame.moveLeft(qBound(available.left(), frame.left(), available.right() - frame.width()));
    frame.moveTop(qBound(available.top(), frame.top(), available.bottom() - frame.height()));
    m_panel->move(frame.topLeft());
    m_panel->show();
}

// The profiles window opens here until it has content of its own.
void QuorvelApp::showProfilesWindow()
{
    if (!m_profilesWindow) {
        m_profilesWindow = std::make_unique<QWidget>();
        m_profilesWindow->setObjectName(u"profiles"_s);
        m_profilesWindow->setWindowTitle(u"Profiles"_s);
        m_profilesWindow->resize(760, 480);
    }
    m_profilesWindow->show();
    m_profilesWindow->raise();
    m_profilesWindow->activateWindow();
}

void QuorvelApp::showLabel()
{
    const MenuBarLabel label = menuBarLabel(*m_store);
    m_trayIcon.setIcon(label.icon(QApplication::palette().color(QPalette::WindowText)));
    m_trayIcon.setToolTip(label.accessibleName());
}

int runQuorvelApp(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Quorvel"_s);
    QApplication::setQuitOnLastWindowClosed(false);

    QLockFile instanceLock(instanceLockPath());
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock()) {
        std::fputs("Quorvel is already running.\n", stdout);
        return 0;
    }
    QuorvelApp app(makeStore());
    return QApplication::exec();
}
