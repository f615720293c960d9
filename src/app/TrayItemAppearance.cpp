/*
 * Reduces the store to the state a tray item shows, then turns that state into a name, a tint and
 * an icon. A warning takes precedence over the active profile in both the name and the icon, while
 * the tint depends on the profile alone.
 */
#include "TrayItemAppearance.h"

#include "AppMark.h"
#include "InterfaceStyle.h"
#include "ProfileTint.h"
#include "Store.h"
#include "SymbolIcons.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Tray hosts pick a pixmap by its size in pixels and ignore device pixel ratios.
constexpr int trayPixelSizes[] = {16, 22, 24, 32, 48, 64};

} // namespace

QString TrayItemAppearance::accessibleName() const
{
    if (needsAttention) {
        return QCoreApplication::translate("TrayItemAppearance", "Quorvel, needs attention");
    }
    if (mostSevereActive) {
        // The name is filled in after the translation, so the text looked up is the same for every
        // profile.
        return QCoreApplication::translate("TrayItemAppearance", "Quorvel, %1 active")
            .arg(*mostSevereActive);
    }
    return QCoreApplication::translate("TrayItemAppearance", "Quorvel");
}

std::optional<QColor> TrayItemAppearance::tint() const
{
    if (!mostSevereActive) {
        return std::nullopt;
    }
    return InterfaceStyle::tint(*mostSevereActive);
}

QIcon TrayItemAppearance::icon(const QColor& markColour) const
{
    if (needsAttention) {
        // The triangle uses neither markColour nor the tint.
        return symbolIcon(u"exclamationmark.triangle.fill");
    }
    QIcon icon;
    for (const int pixels : trayPixelSizes) {
        icon.addPixmap(appMarkPixmap(pixels, 1.0, markColour, tint()));
    }
    return icon;
}

TrayItemAppearance trayItemAppearance(const Store& store)
{
    QStringList activeProfiles;
    // Projects without an active profile add nothing, so the list may be empty.
    for (const Project& project : store.projects()) {
        if (project.active) {
            activeProfiles.append(*project.active);
        }
    }
    return {store.hasWarnings(), mostSevereProfile(activeProfiles)};
}
