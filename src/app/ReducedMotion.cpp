#include "ReducedMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>
#include <optional>

namespace ReducedMotion {

namespace {

// The portal wraps the value in one variant, some versions in two.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QVariant> portalSetting(const QString& settingsNamespace, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << settingsNamespace << key;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().first());
}

} // namespace

bool readDesktopSetting()
{
    if (const auto reduced = portalSetting(QStringLiteral("org.freedesktop.appearance"),
                                           QStringLiteral("reduced-motion")))
        return reduced->toUInt() == 1;
    if (const auto animations = portalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                              QStringLiteral("enable-animations")))
        return !animations->toBool();
    if (const auto factor = portalSetting(QStringLiteral("org.kde.kdeglobals.KDE"),
                                          QStringLiteral("AnimationDurationFactor")))
        return factor->toDouble() == 0.0;
    return false;
}

bool isOn()
{
    static const bool on =
        qEnvironmentVariableIsSet("QUORVEL_REDUCE_MOTION") || readDesktopSetting();
    return on;
}

} // namespace ReducedMotion
