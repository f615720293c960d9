#pragma once

class DesktopServices;

// The module that holds the desktop services, and its one entry point, which hands out the
// module's own services; they live as long as the process.
inline constexpr char desktopModuleFileName[] = "quorvel-desktop.so";
inline constexpr char desktopModuleEntry[] = "quorvelDesktopServices";

extern "C" {
using DesktopModuleEntry = DesktopServices* (*)();
DesktopServices* quorvelDesktopServices();
}
