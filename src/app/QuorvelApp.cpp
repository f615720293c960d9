#include "QuorvelApp.h"

#include "AddProjectPanel.h"
#include "AppLog.h"
#include "GioTrash.h"
#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "MenuView.h"
#include "PamPasswordCheck.h"
#include "PasswordDialog.h"
#include "ProfileDrafts.h"
#include "ProfilesView.h"
#include "ProjectList.h"
#include "ReducedMotion.h"
#include "SecretServiceWatcher.h"
#include "SingleInstance.h"
#include "Store.h"
#include "TerminationSignals.h"
#include "TrayItemAppearance.h"
#include "TrayPopup.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int panelWidth = 360;
constexpr int maxListHeight = 460;

// The first instance of the user holds this lock for its whole run, so that one application
// shows the project list. A lock left by a killed instance is taken over.
QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + u"/com.quorvel.app.lock"_s;
}

} // namespace

QuorvelApp::QuorvelApp(std::unique_ptr<Store> store, std::unique_ptr<ProfileDrafts> drafts,
                       QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_drafts(std::move(drafts)),
      m_panel(std::make_unique<MenuView>(*m_store, panelWidth, maxListHeight)),
      m_popup(std::make_unique<TrayPopup>(*m_panel, m_trayIcon))
{
    for (auto changed : {&Store::projectsChanged, &Store::warningsChanged}) {
        connect(m_store.get(), changed, this, &QuorvelApp::showLabel);
    }
    showLabel();
    // Fresh warnings every time the panel opens: it shows the last known ones at once and the
    // fresh ones when they are computed. Its size before it is placed.
    connect(m_popup.get(), &TrayPopup::aboutToShow, this, [this] {
        qCDebug(appLog, "the panel opens");
        m_store->refreshWarnings();
        m_panel->adjustSize();
    });
    connect(m_panel.get(), &MenuView::addProjectRequested, this,
            [this] { showAddProjectPanel(*m_store); });
    connect(m_panel.get(), &MenuView::profilesRequested, this, &QuorvelApp::showProfilesWindow);
    connect(m_panel.get(), &MenuView::quitRequested, this, &QuorvelApp::quit);
    m_popup->start();
}

std::unique_ptr<Store> QuorvelApp::makeUserStore()
{
    StoreServices services;
    auto preferences = std::make_unique<XdgPreferenceStore>();
    // Terminal commands change the list too; the panel and the window follow within a second.
    services.listWatcher =
        preferences->valueWatcher(QString::fromUtf16(ProjectList::applicationId),
                                  QString::fromUtf16(ProjectList::preferenceKey));
    services.preferences = std::move(preferences);
    services.secrets = std::make_unique<LibsecretSecretStore>();
    services.watcher = std::make_unique<InotifyFileWatcher>();
    services.loginItem =
        std::make_unique<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath());
    services.passwordCheck = std::make_unique<PasswordCheckRunner>(
        std::make_unique<PamPasswordCheck>(), std::make_unique<PasswordDialog>());
    services.keyringWatcher = std::make_unique<SecretServiceWatcher>();
    services.trash = std::make_unique<GioTrash>();
    PersistedProjects persisted = loadPersistedProjects(*services.preferences);
    return std::make_unique<Store>(std::move(services), std::move(persisted));
}

QuorvelApp::~QuorvelApp()
{
    delete m_profilesWindow.data();
}

void QuorvelApp::showPanel()
{
    m_popup->showPanel();
}

void QuorvelApp::keepUnsavedText()
{
    if (m_profilesWindow) {
        m_profilesWindow->keepUnsavedText();
    }
}

void QuorvelApp::quit()
{
    // Text typed into the profiles window and not saved gets its question first.
    if (m_profilesWindow && m_profilesWindow->isVisible()) {
        m_profilesWindow->requestQuit();
    } else {
        QCoreApplication::quit();
    }
}

void QuorvelApp::showProfilesWindow()
{
    if (!m_profilesWindow) {
        m_profilesWindow = new ProfilesView(*m_store, m_drafts.get());
        m_profilesWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_profilesWindow, &ProfilesView::readyToQuit, qApp, &QCoreApplication::quit);
        m_profilesWindow->resize(760, 480);
    }
    qCDebug(appLog, "the profiles window is shown");
    m_profilesWindow->show();
    m_profilesWindow->raise();
    m_profilesWindow->activateWindow();
}

void QuorvelApp::showLabel()
{
    const TrayItemAppearance label = trayItemAppearance(*m_store);
    if (m_label == label) {
        return;
    }
    m_label = label;
    m_trayIcon.setIcon(label.icon(QApplication::palette().color(QPalette::WindowText)));
    m_trayIcon.setToolTip(label.accessibleName());
}

int runQuorvelApp(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Quorvel"_s);
    // Lets a Wayland compositor match the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(u"com.quorvel.app"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    // Logout, kill and Ctrl+C end the application through its event loop: after the work in
    // hand, so that no half-written copy of a profile stays in a project folder. Unlike Quit,
    // nothing is asked: quit() would let the profiles window refuse to close over unsaved text,
    // and nobody is there to answer at logout.
    TerminationSignals termination;
    if (termination.install()) {
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &application,
                         [] { QCoreApplication::exit(0); });
    }

    SingleInstance instance(instanceLockPath());
    if (!instance.becomeInstance()) {
        qCDebug(appLog, "another instance runs: handing the request over to it");
        SingleInstance::handOver();
        std::fputs(QCoreApplication::translate("QuorvelApp", "Quorvel is already running.\n")
                       .toUtf8()
                       .constData(),
                   stdout);
        return 0;
    }
    // The desktop answers while the application starts, before the first hover animates.
    ReducedMotion::startReading();
    QuorvelApp app(QuorvelApp::makeUserStore(),
                   std::make_unique<ProfileDrafts>(std::make_unique<LibsecretSecretStore>()));
    // Quit has asked about unsaved text already; every other end keeps it as a draft. The
    // session's end may come as a request to save only, with the kill after it.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &app,
                     &QuorvelApp::keepUnsavedText);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app,
                     &QuorvelApp::keepUnsavedText);
    QObject::connect(&instance, &SingleInstance::showPanelRequested, &app, &QuorvelApp::showPanel);
    qCDebug(appLog, "the application runs as this user's instance");
    const int status = QApplication::exec();
    qCDebug(appLog, "the application ends with status %d", status);
    return status;
}
