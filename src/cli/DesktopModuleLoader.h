#pragma once

class DesktopServices;

// The desktop services of the module beside the executable, loaded the first time a command
// asks: `list`, `help` and the rest of what needs no keyring start without libsecret, GIO and
// PAM. When the module cannot be loaded the installation is broken: the one line that says so is
// printed and the process ends with status 1.
DesktopServices& desktopServices();
