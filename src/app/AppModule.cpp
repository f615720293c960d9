// The entry of the application module that the executable loads only when the tray
// application starts, so that the command line never loads the graphical libraries.
#include "AppModule.h"

#include "QuorvelApp.h"

extern "C" int quorvelRunApp(int argc, char* argv[])
{
    return runQuorvelApp(argc, argv);
}
