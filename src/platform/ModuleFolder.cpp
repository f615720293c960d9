#include "ModuleFolder.h"

#include <climits>
#include <unistd.h>

namespace {

// The folder of the executable itself, symbolic links to it resolved.
std::string executableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    const std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

} // namespace

std::string privateModulePath(const char* fileName)
{
    return executableFolder() + '/' + QUORVEL_MODULE_FOLDER + '/' + fileName;
}
