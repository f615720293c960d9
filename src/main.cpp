#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // The command line is decided before any application object exists.
    if (const std::optional<int> status = handleCommandLine(argc, argv))
        return *status;

    std::fputs("The Quorvel application is not part of this build yet; try \"quorvel help\".\n",
               stderr);
    return EXIT_SUCCESS;
}
