/*
 * Runs a private desktop for tests from real programs: a D-Bus session bus, an Xvfb display and,
 * for Wayland, weston nested in that display. Each start step stores the address it gained in a
 * member, and environment() passes the known ones to every program started afterwards, so the bus
 * comes first, then the display, then the rest. Long-lived programs go through startProgram() and
 * live until the destructor; short tools go through run(), which waits for them and returns their
 * output. Windows, clicks and tray items are reached through such tools.
 */
#include "TestDesktop.h"

#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// No service files: nothing is activated on this bus, not even a keyring.
constexpr char busConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The limit for one wait, not for a whole start: a step that waits several times can take longer.
constexpr int startMs = 10000;

// Reads a number from xwininfo's text: "  Width: 640" gives 640, and a window left of the screen
// gives a negative position. A field that is absent gives 0, the same as a real zero.
int fieldOf(const QString& info, const QString& name)
{
    // Tied to the start of a line, so that a longer label which merely ends in the name does not
    // match.
    const QRegularExpression field(u"^\\s*"_s + QRegularExpression::escape(name) +
                                       u":\\s*(-?\\d+)"_s,
                                   QRegularExpression::MultilineOption);
    return field.match(info).captured(1).toInt();
}

} // namespace

TestDesktop::TestDesktop(const QString& folder) : m_folder(folder) {}

TestDesktop::~TestDesktop()
{
    // The application first, the display and the bus last, as a session ends.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess& process = **it;
        if (process.state() == QProcess::NotRunning) {
            continue;
        }
        process.terminate();
        // Up to three seconds to end by itself, then three more after the kill, for each program
        // in turn.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

QStringList TestDesktop::missing(const QStringList& tools)
{
    QStringList absent;
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            absent << tool;
        }
    }
    return absent;
}

bool TestDesktop::start()
{
    return startBus() && startXvfb();
}

bool TestDesktop::startWayland()
{
    return startBus() && startXvfb() && startWeston();
}

bool TestDesktop::startBus()
{
    const QString configuration = m_folder + u"/bus.conf"_s;
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly) || file.write(busConfiguration) < 0) {
        return false;
    }
    // Closed before the daemon starts, so that the buffered text is on disk when it reads the
    // file.
    file.close();
    if (!QDir().mkpath(m_folder + u"/run"_s)) {
        return false;
    }
    // This folder becomes XDG_RUNTIME_DIR, which must be open to its owner only.
    QFile::setPermissions(m_folder + u"/run"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Without forking, the daemon stays the child process that the destructor ends. It prints its
    // address on standard output, where readFirstLine() waits for it.
    QProcess& bus = startProgram(u"dbus-daemon"_s, {u"--config-file="_s + configuration,
                                                    u"--nofork"_s, u"--print-address=1"_s});
    const std::optional<QString> address = readFirstLine(bus);
    if (!address) {
        return false;
    }
    m_busAddress = *address;
    return true;
}

bool TestDesktop::startWeston()
{
    const QString socket = u"wayland-quorvel-test"_s;
    // Nested in the X server, which gives it a keyboard and a pointer: a headless compositor has
    // no seat, and so no focus to take away.
    startProgram(u"weston"_s, {u"--backend=x11-backend.so"_s, u"--socket="_s + socket,
                               u"--idle-time=0"_s, u"--width=1024"_s, u"--height=768"_s});
    // The socket file appears in the run folder because environment() names that as the runtime
    // folder. The display name is stored only afterwards, so weston itself starts without
    // WAYLAND_DISPLAY.
    if (!QTest::qWaitFor([&] { return QFile::exists(m_folder + u"/run/"_s + socket); }, startMs)) {
        return false;
    }
    m_waylandDisplay = socket;
    return true;
}

bool TestDesktop::startXvfb()
{
    // Away from the low numbers that xvfb-run and -displayfd hand out, so that other desktops
    // of this machine are rarely met; a number that is taken makes Xvfb end at once.
    static int desktops = 0;
    // Process 12345 gets base 1000 + 2345 * 10 = 24450 and tries 24450 to 24459. The counter lives
    // on between desktops, so a second one in the same process begins at the next number instead
    // of the one in use.
    const int base = 1000 + int(QCoreApplication::applicationPid() % 5000) * 10;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString display = u":"_s + QString::number(base + desktops++ % 10);
        // With -noreset the server keeps its state when its last client leaves, as happens after
        // each short xdotool call.
        QProcess& xvfb =
            startProgram(u"Xvfb"_s, {display, u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-screen"_s,
                                     u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
        // It ends at once if the display is taken. It writes the number when it listens, but
        // under load a first client may still be refused then: ready is when one gets in.
        if (!readFirstLine(xvfb)) {
            // The failed process stays in the list; the destructor passes over it if it has ended.
            continue;
        }
        m_xvfb = &xvfb;
        // Set before the wait, since run() hands the display to xdotool through environment().
        m_display = display;
        return QTest::qWaitFor(
            [this] { return run(u"xdotool"_s, {u"getdisplaygeometry"_s}).has_value(); }, startMs);
    }
    return false;
}

bool TestDesktop::startTrayer(const QStringList& arguments)
{
    QProcess& trayer =
        startProgram(u"trayer"_s, arguments + QStringList{u"--widthtype"_s, u"request"_s,
                                                          u"--height"_s, u"24"_s});
    // Its window exists once it runs; an item that still starts first is docked by the
    // application's retries, as on a desktop whose tray host starts late.
    const bool running = QTest::qWaitFor(
        [this] {
            // A failed search and an empty result both count as not there yet.
            return !run(u"xdotool"_s, {u"search"_s, u"--classname"_s, u"trayer"_s})
                        .value_or(QString())
                        .isEmpty();
        },
        startMs);
    if (!running) {
        // Tells a display that died from a tray that failed by itself.
        const bool xvfbRuns = m_xvfb && m_xvfb->state() == QProcess::Running;
        qWarning("trayer on %s did not start (Xvfb %s): %s", qPrintable(m_display),
                 xvfbRuns ? "runs" : "does not run", trayer.readAllStandardError().constData());
    }
    return running;
}

bool TestDesktop::startStatusNotifierWatcher()
{
    startProgram(u"status-notifier-watcher"_s, {});
    const QString watcher = u"org.kde.StatusNotifierWatcher"_s;
    // Waits until the watcher owns its name on the bus, as the call below needs it there. The
    // timeout is in seconds.
    if (!run(u"gdbus"_s, {u"wait"_s, u"--session"_s, u"--timeout"_s, u"10"_s, watcher})) {
        return false;
    }
    // The watcher's own name is registered as the host, so that one is present without a further
    // program.
    return run(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, watcher, u"--object-path"_s,
                            u"/StatusNotifierWatcher"_s, u"--method"_s,
                            watcher + u".RegisterStatusNotifierHost"_s, watcher})
        .has_value();
}

QString TestDesktop::registeredItem() const
{
    const QString watcher = u"org.kde.StatusNotifierWatcher"_s;
    const QString items = run(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, watcher,
                                           u"--object-path"_s, u"/StatusNotifierWatcher"_s,
                                           u"--method"_s, u"org.freedesktop.DBus.Properties.Get"_s,
                                           watcher, u"RegisteredStatusNotifierItems"_s})
                              .value_or(QString());
    // Takes the first quoted entry and cuts it at the slash: ':1.7/StatusNotifierItem' gives
    // ":1.7". A failed call or an empty list gives an empty string.
    const QString item = QRegularExpression(u"'([^']+)'"_s).match(items).captured(1);
    return item.section(u'/', 0, 0);
}

// Does not wait for the reply, so a caller learns of the activation only by its effect.
void TestDesktop::activateItem(const QString& item, const QPoint& pointer)
{
    startProgram(u"gdbus"_s,
                 {u"call"_s, u"--session"_s, u"--dest"_s, item, u"--object-path"_s,
                  u"/StatusNotifierItem"_s, u"--method"_s, u"org.kde.StatusNotifierItem.Activate"_s,
                  QString::number(pointer.x()), QString::number(pointer.y())});
}

// The application gets the environment as it is at this moment, so the desktop has to be started
// before it.
QProcess& TestDesktop::startQuorvel()
{
    return startProgram(TestPaths::quorvelBinary(), {});
}

// Blocks until the program ends. Empty output is still a value; nullopt means that it did not
// start, took too long, crashed or returned a code other than 0.
std::optional<QString> TestDesktop::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(startMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<TestDesktop::Window> TestDesktop::windowsOf(qint64 pid) const
{
    QList<Window> windows;
    // xdotool fails when nothing matches, which becomes an empty list here.
    const QString ids =
        run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)})
            .value_or(QString());
    for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts)) {
        const QString info = run(u"xwininfo"_s, {u"-id"_s, id}).value_or(QString());
        // A window that closed since the search gives no information, and so is left out as well.
        if (!info.contains(u"Map State: IsViewable"_s)) {
            continue;
        }
        windows.append({id.toULongLong(),
                        QRect(fieldOf(info, u"Absolute upper-left X"_s),
                              fieldOf(info, u"Absolute upper-left Y"_s), fieldOf(info, u"Width"_s),
                              fieldOf(info, u"Height"_s)),
                        info.contains(u"Override Redirect State: yes"_s)});
    }
    return windows;
}

// The point is in screen coordinates, as are the rectangles from windowsOf().
bool TestDesktop::click(const QPoint& point) const
{
    return run(u"xdotool"_s, {u"mousemove"_s, QString::number(point.x()),
                              QString::number(point.y()), u"click"_s, u"1"_s})
        .has_value();
}

bool TestDesktop::clickWindow(qulonglong id) const
{
    // Eight pixels in from the window's own top left corner, wherever the window stands.
    return run(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, QString::number(id), u"8"_s, u"8"_s,
                              u"click"_s, u"1"_s})
        .has_value();
}

QString TestDesktop::screenshot(const QString& name) const
{
    if (!missing({u"import"_s}).isEmpty()) {
        return {};
    }
    const QString path = m_folder + u'/' + name + u".png"_s;
    if (!run(u"import"_s, {u"-window"_s, u"root"_s, path})) {
        return {};
    }
    return path;
}

// The list holds pointers, so the returned reference stays valid when more programs are added. A
// program that cannot be started is not reported here; the caller notices while waiting for its
// output or effect.
QProcess& TestDesktop::startProgram(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

std::optional<QString> TestDesktop::readFirstLine(QProcess& process) const
{
    if (!process.waitForStarted(startMs)) {
        return std::nullopt;
    }
    // Waits for a whole line, since output can arrive in pieces. A program that ends or stays
    // silent for the limit gives nullopt, as does a blank line.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(startMs)) {
            return std::nullopt;
        }
    }
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    if (line.isEmpty()) {
        return std::nullopt;
    }
    return line;
}

QProcessEnvironment TestDesktop::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test runs offscreen; the programs here meet the display server as on a desktop.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    // Removed first, so that programs do not reach the compositor of the surrounding session; it
    // comes back only with this desktop's own socket, and Qt programs are then told to use
    // Wayland.
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_folder + u"/run"_s);
    if (!m_display.isEmpty()) {
        environment.insert(u"DISPLAY"_s, m_display);
    }
    if (!m_waylandDisplay.isEmpty()) {
        environment.insert(u"WAYLAND_DISPLAY"_s, m_waylandDisplay);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    }
    if (!m_busAddress.isEmpty()) {
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    }
    return environment;
}
