#pragma once

// Starts the tray application from its module, found beside the executable, and returns the
// process's exit status. The graphical libraries are loaded only here, so the command line
// starts as fast as before they existed. Without a desktop session, or without the module, it
// says so in one line.
int launchApplication(int argc, char* argv[]);
