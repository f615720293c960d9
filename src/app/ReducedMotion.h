#pragma once

// Whether the desktop asks applications to leave out animations: read once from the settings
// portal (the freedesktop reduced-motion setting, GNOME's enable-animations, KDE's animation
// speed). Without a portal, animations stay on.
namespace ReducedMotion {

// As read once, at the first call: the setting is asked for over the bus, which takes a round
// trip, and a panel is rebuilt often.
bool isOn();
// Asks the desktop now.
bool readDesktopSetting();

} // namespace ReducedMotion
