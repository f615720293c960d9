#pragma once

#include "ProfileDrafts.h"
#include "TrayItemAppearance.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>

class MenuView;
class ProfilesView;
class Store;
class TrayPopup;

// The tray application: the one store of the process, the tray item that follows it, the panel
// that the item opens and the profiles window.
class QuorvelApp : public QObject
{
    Q_OBJECT

public:
    // Without drafts, unsaved text is not kept when the application ends unasked.
    explicit QuorvelApp(std::unique_ptr<Store> store, std::unique_ptr<ProfileDrafts> drafts = {},
                        QObject* parent = nullptr);
    ~QuorvelApp() override;

    // The store on the user's own list and keyring, with every service the application gives it,
    // the watch on the list that terminal commands change included.
    static std::unique_ptr<Store> makeUserStore();

    // What a later start of the application asks the running one for.
    void showPanel();
    // The application ends without asking anyone (a logout, a kill): the profiles window's
    // unsaved text is kept as a draft in the keyring, or, with the keyring locked or gone, lost.
    void keepUnsavedText();

private:
    void showLabel();
    void showProfilesWindow();
    void quit();

    std::unique_ptr<Store> m_store;
    std::unique_ptr<ProfileDrafts> m_drafts;
    QSystemTrayIcon m_trayIcon;
    // What the item shows now; every refresh of the warnings would otherwise redraw six
    // pixmaps and, through a StatusNotifierItem host, send them over the bus again.
    std::optional<TrayItemAppearance> m_label;
    std::unique_ptr<MenuView> m_panel;
    std::unique_ptr<TrayPopup> m_popup;
    // Made when asked for and deleted when closed: reopened, it starts afresh.
    QPointer<ProfilesView> m_profilesWindow;
};

// Runs the tray application and returns the process's exit status.
int runQuorvelApp(int argc, char* argv[]);
