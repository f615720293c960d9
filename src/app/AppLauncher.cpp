#include "AppLauncher.h"

#include "AppModule.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

bool hasDesktopSession()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

// The folder of the executable itself, symbolic links to it resolved.
std::string executableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

int fail(const std::string& message)
{
    const std::string line = "quorvel: " + message + '\n';
    std::fputs(line.c_str(), stderr);
    return 1;
}

} // namespace

int launchApplication(int argc, char* argv[])
{
    if (!hasDesktopSession())
        return fail("the tray application needs a desktop session (DISPLAY or WAYLAND_DISPLAY); "
                    "the command line works without one: quorvel help");
    const std::string modulePath =
        executableFolder() + '/' + QUORVEL_APP_MODULE_FOLDER + '/' + appModuleFileName;
    void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(std::string("cannot load the tray application: ") + ::dlerror());
    const auto entry = reinterpret_cast<AppModuleEntry>(::dlsym(module, appModuleEntry));
    if (!entry)
        return fail(std::string("cannot start the tray application: ") + ::dlerror());
    return entry(argc, argv);
}
