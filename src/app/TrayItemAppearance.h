#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

class Store;

// What the tray item shows, derived from the store whenever it changes: a warning triangle
// while some project needs attention, otherwise the mark, tinted with the colour of the most
// severe active profile.
struct TrayItemAppearance
{
    bool needsAttention = false;
    std::optional<QString> mostSevereActive;

    QString accessibleName() const;
    std::optional<QColor> tint() const;
    // `markColour` fills the mark; a tray has no template images, so it is the text colour.
    QIcon icon(const QColor& markColour) const;

    friend bool operator==(const TrayItemAppearance&, const TrayItemAppearance&) = default;
};

TrayItemAppearance trayItemAppearance(const Store& store);
