#include "DesktopModuleLoader.h"

#include "DesktopModule.h"
#include "ModuleFolder.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void failToLoad(const char* reason)
{
    const std::string line =
        QCoreApplication::translate("DesktopModuleLoader",
                                    "quorvel: cannot load the keyring and password services: ")
            .toStdString() +
        reason + '\n';
    std::fputs(line.c_str(), stderr);
    // Nothing of the command has been done yet that an orderly exit would finish, and the
    // application objects on the stack must not be torn down behind their owners.
    ::_exit(1);
}

DesktopServices& loadDesktopServices()
{
    const std::string path = privateModulePath(desktopModuleFileName);
    // Bound as calls come, as the executable's own libraries are: binding every function of
    // GIO and libsecret at once cost `run` about a millisecond of a ten.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        failToLoad(::dlerror());
    }
    const auto entry = reinterpret_cast<DesktopModuleEntry>(::dlsym(module, desktopModuleEntry));
    if (!entry) {
        failToLoad(::dlerror());
    }
    return *entry();
}

} // namespace

DesktopServices& desktopServices()
{
    static DesktopServices& services = loadDesktopServices();
    return services;
}
