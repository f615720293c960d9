#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// A real X desktop for one test: a private session bus of its own (so that no other test's
// instance or tray watcher is seen), an Xvfb server on a free display, and on request a tray
// host. Programs started here run in it as a user's session starts them; all are ended with it.
class TestDesktop
{
public:
    struct Window
    {
        qulonglong id = 0;
        QRect geometry;
        bool overrideRedirect = false;
    };

    // `folder` holds the bus's configuration and the runtime folder of the programs.
    explicit TestDesktop(const QString& folder);
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // The programs of `tools` that are not installed.
    static QStringList missing(const QStringList& tools);

    // The bus and an X server.
    bool start();
    // The bus, the X server and in it a Wayland compositor, whose clients the programs are.
    bool startWayland();
    QString busAddress() const { return m_busAddress; }
    QString waylandDisplay() const { return m_waylandDisplay; }
    bool startTrayer(const QStringList& arguments);
    // A StatusNotifierItem watcher with one registered host, as a desktop's panel has.
    bool startStatusNotifierWatcher();
    // The bus name of the first item registered with that watcher; empty while there is none.
    QString registeredItem() const;
    // What the host does when the item is clicked. Not waited for: the item may be this
    // process's own.
    void activateItem(const QString& item, const QPoint& pointer);
    // The real executable, with the display and the bus and without the offscreen platform.
    QProcess& startQuorvel();

    // Standard output of a program run to its end in this desktop; none when it failed.
    std::optional<QString> run(const QString& program, const QStringList& arguments) const;
    // The mapped windows of a process; each Qt top-level window carries its process id.
    QList<Window> windowsOf(qint64 pid) const;
    bool click(const QPoint& point) const;
    bool clickWindow(qulonglong id) const;
    // A screenshot of the whole screen in the folder, or an empty path without ImageMagick.
    QString screenshot(const QString& name) const;
    QRect screen() const { return {0, 0, 1024, 768}; }

    // What the programs of this desktop run with.
    QProcessEnvironment environment() const;

private:
    bool startBus();
    bool startXvfb();
    bool startWeston();
    QProcess& startProgram(const QString& program, const QStringList& arguments);
    std::optional<QString> readFirstLine(QProcess& process) const;

    QString m_folder;
    QProcess* m_xvfb = nullptr;
    QString m_display;
    QString m_waylandDisplay;
    QString m_busAddress;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
