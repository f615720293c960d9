#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class MenuView;
class QWidget;
class Store;
class TrayPopup;

// The tray application: the one store of the process, the tray item that follows it, the panel
// that the item opens and the profiles window.
class QuorvelApp : public QObject
{
    Q_OBJECT

public:
    explicit QuorvelApp(std::unique_ptr<Store> store, QObject* parent = nullptr);
    ~QuorvelApp() override;

    Store& store() { return *m_store; }
    const QSystemTrayIcon& trayIcon() const { return m_trayIcon; }
    // What a later start of the application asks the running one for.
    void showPanel();

private:
    void showLabel();
    void showProfilesWindow();

    std::unique_ptr<Store> m_store;
    QSystemTrayIcon m_trayIcon;
    std::unique_ptr<MenuView> m_panel;
    std::unique_ptr<TrayPopup> m_popup;
    std::unique_ptr<QWidget> m_profilesWindow;
};

// Runs the tray application and returns the process's exit status.
int runQuorvelApp(int argc, char* argv[]);
