#include "ReducedMotion.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QVariant>
#include <iterator>
#include <optional>

namespace ReducedMotion {

namespace {

// The portal wraps the value in one variant, some versions in two.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// One setting that can say motion is reduced, in the order they are asked for: the first one
// the portal knows decides.
struct DesktopSetting
{
    const char16_t* settingsNamespace;
    const char16_t* key;
    bool (*reduced)(const QVariant& value);
};

constexpr DesktopSetting desktopSettings[] = {
    {u"org.freedesktop.appearance", u"reduced-motion",
     [](const QVariant& value) { return value.toUInt() == 1; }},
    {u"org.gnome.desktop.interface", u"enable-animations",
     [](const QVariant& value) { return !value.toBool(); }},
    {u"org.kde.kdeglobals.KDE", u"AnimationDurationFactor",
     [](const QVariant& value) { return value.toDouble() == 0.0; }},
};

// A portal being started by the bus may take a while; one that never answers is given up on.
constexpr int portalTimeoutMs = 5000;

QDBusPendingCall askPortal(const DesktopSetting& setting)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QString::fromUtf16(setting.settingsNamespace) << QString::fromUtf16(setting.key);
    return QDBusConnection::sessionBus().asyncCall(call, portalTimeoutMs);
}

void askFrom(std::size_t index, QObject* context, std::function<void(bool)> answered)
{
    if (index == std::size(desktopSettings)) {
        answered(false);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(askPortal(desktopSettings[index]), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [index, context,
         answered = std::move(answered)](QDBusPendingCallWatcher* finished) mutable {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                answered(desktopSettings[index].reduced(unwrapped(reply.arguments().first())));
                return;
            }
            askFrom(index + 1, context, std::move(answered));
        });
}

// None until the desktop has answered; one application-wide answer, like the setting itself.
std::optional<bool>& desktopAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

// Counts the readings started, so that only the latest one's answer is kept.
int& readings()
{
    static int started = 0;
    return started;
}

} // namespace

void readDesktopSetting(QObject* context, std::function<void(bool reduced)> answered)
{
    askFrom(0, context, std::move(answered));
}

void startReading()
{
    if (!QCoreApplication::instance()) {
        return;
    }
    const int reading = ++readings();
    readDesktopSetting(QCoreApplication::instance(), [reading](bool reduced) {
        if (reading == readings()) {
            desktopAnswer() = reduced;
        }
    });
}

bool isOn()
{
    if (qEnvironmentVariableIsSet("QUORVEL_REDUCE_MOTION")) {
        return true;
    }
    if (readings() == 0) {
        startReading();
    }
    return desktopAnswer().value_or(false);
}

} // namespace ReducedMotion
