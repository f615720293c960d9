#pragma once

#include <QObject>
#include <functional>

// Whether the desktop asks applications to leave out animations, from the settings portal (the
// freedesktop reduced-motion setting, GNOME's enable-animations, KDE's animation speed). The
// portal is asked without waiting for it: a portal that is slow to start or never answers must
// not hold up a hover. Without a portal, animations stay on.
namespace ReducedMotion {

// Asks the desktop; isOn follows its answer when it comes. Called at start, so that the answer
// is in before the first animation, and again whenever the setting may have changed.
void startReading();
// The desktop's latest answer, animations on until the first one. Never waits; starts asking
// when nobody did.
bool isOn();
// Asks the desktop now, without waiting: `answered` gets whether motion is reduced, once, in
// the context's thread, unless the context is gone by then.
void readDesktopSetting(QObject* context, std::function<void(bool reduced)> answered);

} // namespace ReducedMotion
