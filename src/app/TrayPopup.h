#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSystemTrayIcon>
#include <QTimer>

class QWidget;

// Shows a panel as the tray item's popup: a click on the item opens it beside the item, a second
// click or a click elsewhere closes it. Where the desktop has no tray the panel is an ordinary
// window, so that the application can still be reached.
class TrayPopup : public QObject
{
    Q_OBJECT

public:
    TrayPopup(QWidget& panel, QSystemTrayIcon& trayIcon, QObject* parent = nullptr);

    // The panel's top-left corner beside `anchor` (the item, or the pointer where the item's
    // place is unknown): above it in the lower half of `available`, below it in the upper half,
    // centred on it across, and kept inside `available`.
    static QPoint placement(const QRect& anchor, const QSize& panel, const QRect& available);

    // Shows the item, or the panel as a window while no tray is there.
    void start();
    // What a click on the item does.
    void toggle();
    // What a later start of the application asks for: the panel, open.
    void showPanel();

Q_SIGNALS:
    // Before every opening, so that the panel shows fresh content.
    void aboutToShow();

private:
    void activate(QSystemTrayIcon::ActivationReason reason);
    void openAsPopup();
    void openAsWindow();
    void retryTray();
    void setPanelFlags(Qt::WindowFlags flags);
    QRect anchor() const;

    QWidget& m_panel;
    QSystemTrayIcon& m_trayIcon;
    QTimer m_trayRetry;
    int m_trayTries = 0;
    QElapsedTimer m_sinceActivation;
    QElapsedTimer m_sinceFocusLost;
};
