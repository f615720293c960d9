#pragma once

#include "SettingsMenuItem.h"

#include <QList>

// Settings that belong to how a platform distributes the program rather than to the panel, such
// as checking for a new version or putting the command line on the path. Where the system's
// package manager installs and updates the program there are none, and the panel is given no
// such service.
class PlatformSettingsItems
{
public:
    virtual ~PlatformSettingsItems() = default;

    // Asked each time the settings menu opens, so an item can follow the platform's state; the
    // items come below the panel's own, in this order.
    virtual QList<SettingsMenuItem> items() = 0;
};
