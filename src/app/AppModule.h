#pragma once

// The module that holds the tray application, and its one entry point.
inline constexpr char appModuleFileName[] = "quorvel-app.so";
inline constexpr char appModuleEntry[] = "quorvelRunApp";

extern "C" {
using AppModuleEntry = int (*)(int argc, char* argv[]);
int quorvelRunApp(int argc, char* argv[]);
}
