#include "QuorvelApp.h"

#include "InotifyFileWatcher.h"
#include "LibsecretSecretStore.h"
#include "MenuBarLabel.h"
#include "ProjectList.h"
#include "Store.h"
#include "XdgAutostartLoginItem.h"
#include "XdgPreferenceStore.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QPalette>
#include <QStandardPaths>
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
    // Without a tray the panel will open as a window instead.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon.show();
}

QuorvelApp::~QuorvelApp() = default;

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
