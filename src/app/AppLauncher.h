#pragma once

// Starts the tray application from its module, found beside the executable, and returns the
// process's exit status. The graphical libraries are loaded only here, so the command line
// starts as fast as before they existed. Without a display the tray can be shown on, or without
// the module, it says so in one line and returns 1.
int launchApplication(int argc, char* argv[]);
