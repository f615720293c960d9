#include "AppLauncher.h"
#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>

int main(int argc, char* argv[])
{
    // Profile texts pass through this process, protected ones while a prompt waits: no core
    // file and no debugger of the same user may see them. A command that run starts is
    // dumpable again, since exec resets this.
    ::prctl(PR_SET_DUMPABLE, 0);

    // The command line is decided before any application object exists.
    if (const std::optional<int> status = handleCommandLine(argc, argv)) {
        return *status;
    }

    return launchApplication(argc, argv);
}
