#pragma once

// Whether the desktop asks applications to leave out animations: read once from the settings
// portal (the freedesktop reduced-motion setting, GNOME's enable-animations, KDE's animation
// speed). Without a portal, animations stay on.
namespace ReducedMotion {

bool isOn();

} // namespace ReducedMotion
