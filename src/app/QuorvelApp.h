#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class MenuView;
class Store;

// The tray application: the one store of the process and the tray item that follows it.
class QuorvelApp : public QObject
{
    Q_OBJECT

public:
    explicit QuorvelApp(std::unique_ptr<Store> store, QObject* parent = nullptr);
    ~QuorvelApp() override;

    Store& store() { return *m_store; }
    const QSystemTrayIcon& trayIcon() const { return m_trayIcon; }

private:
    void showLabel();
    void togglePanel();
    void showProfilesWindow();

    std::unique_ptr<Store> m_store;
    std::unique_ptr<MenuView> m_panel;
    std::unique_ptr<QWidget> m_profilesWindow;
    QSystemTrayIcon m_trayIcon;
};

// Runs the tray application and returns the process's exit status.
int runQuorvelApp(int argc, char* argv[]);
