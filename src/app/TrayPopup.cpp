#include "TrayPopup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Some tray hosts report one click twice: activations this close together are one.
constexpr qint64 sameClickMs = 150;
// A tray host that starts after the application (a desktop still logging in) gets this long.
constexpr int trayTries = 5;
constexpr int trayRetryMs = 5000;

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland"_s);
}

bool isWithin(const QElapsedTimer& timer, qint64 ms)
{
    return timer.isValid() && timer.elapsed() < ms;
}

} // namespace

TrayPopup::TrayPopup(QWidget& panel, QSystemTrayIcon& trayIcon, QObject* parent)
    : QObject(parent), m_panel(panel), m_trayIcon(trayIcon)
{
    m_panel.setWindowTitle(tr("Quorvel"));
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this, &TrayPopup::activate);
    m_trayRetry.setInterval(trayRetryMs);
    connect(&m_trayRetry, &QTimer::timeout, this, &TrayPopup::retryTray);
    // A Wayland compositor gives no popup without a parent window, so the panel is a frameless
    // window there and closes when the application loses the focus.
    if (isWayland()) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationInactive || !m_panel.isVisible() ||
                        m_panel.windowType() != Qt::Dialog) {
                        return;
                    }
                    m_panel.hide();
                    m_sinceFocusLost.start();
                });
    }
}

QPoint TrayPopup::placement(const QRect& anchor, const QSize& panel, const QRect& available)
{
    const bool lowerHalf = anchor.center().y() >= available.center().y();
    int x = anchor.center().x() - panel.width() / 2;
    int y = lowerHalf ? anchor.top() - panel.height() : anchor.bottom() + 1;
    // A panel larger than the screen keeps its top-left corner, where its content starts, on it.
    x = std::max(available.left(), std::min(x, available.right() + 1 - panel.width()));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - panel.height()));
    return {x, y};
}

void TrayPopup::start()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon.show();
        return;
    }
    openAsWindow();
    m_trayRetry.start();
}

void TrayPopup::toggle()
{
    if (isWithin(m_sinceActivation, sameClickMs)) {
        return;
    }
    m_sinceActivation.start();
    if (m_panel.isVisible()) {
        m_panel.hide();
        return;
    }
    // On Wayland the click on the item first takes the focus away, which hid the panel: that
    // click closes it, as on X11.
    if (isWithin(m_sinceFocusLost, sameClickMs)) {
        return;
    }
    openAsPopup();
}

void TrayPopup::showPanel()
{
    if (!m_trayIcon.isVisible()) {
        openAsWindow();
        return;
    }
    if (!m_panel.isVisible()) {
        openAsPopup();
    }
}

void TrayPopup::activate(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) {
        toggle();
    }
}

void TrayPopup::openAsPopup()
{
    Q_EMIT aboutToShow();
    if (isWayland()) {
        setPanelFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        m_panel.show();
        m_panel.activateWindow();
        return;
    }
    const QRect anchorRect = anchor();
    const QScreen* screen = QGuiApplication::screenAt(anchorRect.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    setPanelFlags(Qt::Popup | Qt::FramelessWindowHint);
    if (screen) {
        m_panel.move(placement(anchorRect, m_panel.size(), screen->availableGeometry()));
    }
    m_panel.show();
}

void TrayPopup::openAsWindow()
{
    if (!m_panel.isVisible()) {
        Q_EMIT aboutToShow();
    }
    setPanelFlags(Qt::Window);
    m_panel.show();
    m_panel.raise();
    m_panel.activateWindow();
}

void TrayPopup::retryTray()
{
    ++m_trayTries;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayRetry.stop();
        m_trayIcon.show();
        return;
    }
    if (m_trayTries >= trayTries) {
        m_trayRetry.stop();
    }
}

void TrayPopup::setPanelFlags(Qt::WindowFlags flags)
{
    // Changing the flags hides a visible window and makes a new native one: only when needed.
    const Qt::WindowFlags decisive =
        Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
    if ((m_panel.windowFlags() & decisive) != flags) {
        m_panel.setWindowFlags(flags);
    }
}

QRect TrayPopup::anchor() const
{
    // Only the embedded tray item knows its place; a StatusNotifierItem host never says it, but
    // the pointer is on the item when it is clicked.
    const QRect icon = m_trayIcon.geometry();
    if (icon.isValid()) {
        return icon;
    }
    return {QCursor::pos(), QSize(1, 1)};
}
