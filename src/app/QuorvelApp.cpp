#include "QuorvelApp.h"

#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "MenuBarLabel.h"
#include "ProjectList.h"
#include "SingleInstance.h"
#include "Store.h"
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

std::unique_ptr<Store> makeStore()
{
    StoreServices services;
    services.preferences = std::make_unique<XdgPreferenceStore>();
    services.secrets = std::make_unique<LibsecretSecretStore>();
    services.watcher = std::make_unique<InotifyFileWatcher>();
    services.loginItem =
        std::make_unique<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath());
    const QList<Project> projects = loadPersistedProjects(*services.preferences);
    return std::make_unique<Store>(projects, std::move(services));
}

// The panel's size until its content arrives.
std::unique_ptr<QWidget> makePanel()
{
    auto panel = std::make_unique<QWidget>();
    panel->setObjectName(u"menuView"_s);
    panel->resize(360, 300);
    return panel;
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
    : QObject(parent), m_store(std::move(store)), m_panel(makePanel()),
      m_popup(std::make_unique<TrayPopup>(*m_panel, m_trayIcon))
{
    for (auto changed : {&Store::projectsChanged, &Store::warningsChanged})
        connect(m_store.get(), changed, this, &QuorvelApp::showLabel);
    showLabel();
    m_popup->start();
}

QuorvelApp::~QuorvelApp() = default;

void QuorvelApp::showPanel()
{
    m_popup->showPanel();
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

    SingleInstance instance(instanceLockPath());
    if (!instance.becomeInstance()) {
        SingleInstance::handOver();
        std::fputs("Quorvel is already running.\n", stdout);
        return 0;
    }
    QuorvelApp app(makeStore());
    QObject::connect(&instance, &SingleInstance::showPanelRequested, &app, &QuorvelApp::showPanel);
    return QApplication::exec();
}
