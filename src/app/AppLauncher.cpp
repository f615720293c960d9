#include "AppLauncher.h"

#include "AppModule.h"
#include "ModuleFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

std::string environmentValue(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? value : "";
}

// What Qt is told to use, by -platform or QT_QPA_PLATFORM: names separated by ";", each tried in
// turn, options after ":" left off. Empty when Qt picks by itself.
std::vector<std::string> requestedPlatforms(int argc, char* argv[])
{
    std::string requested = environmentValue("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            requested = argv[i + 1];
        }
    }
    std::vector<std::string> platforms;
    size_t start = 0;
    while (start <= requested.size()) {
        const size_t end = std::min(requested.find(';', start), requested.size());
        const std::string entry = requested.substr(start, end - start);
        if (!entry.empty()) {
            platforms.push_back(entry.substr(0, entry.find(':')));
        }
        start = end + 1;
    }
    return platforms;
}

// Qt's own choice: Wayland first in a Wayland session, then X11.
std::vector<std::string> defaultPlatforms()
{
    if (!environmentValue("WAYLAND_DISPLAY").empty() ||
        environmentValue("XDG_SESSION_TYPE") == "wayland") {
        return {"wayland", "xcb"};
    }
    return {"xcb"};
}

// Asked with the library Qt's own X11 plugin connects with, so that the answer is the one Qt
// would get: no server, a refused authorisation and a malformed name all fail here too.
bool canConnectToX11()
{
    if (environmentValue("DISPLAY").empty()) {
        return false;
    }
    void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return false;
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
    bool connected = false;
    if (connect && hasError && disconnect) {
        void* connection = connect(nullptr, nullptr);
        connected = connection && hasError(connection) == 0;
        if (connection) {
            disconnect(connection);
        }
    }
    ::dlclose(library);
    return connected;
}

// A compositor listens on a socket named by WAYLAND_DISPLAY (default "wayland-0") in
// XDG_RUNTIME_DIR, or at the absolute path WAYLAND_DISPLAY gives.
bool canConnectToWayland()
{
    if (!environmentValue("WAYLAND_SOCKET").empty()) {
        return true;
    }
    std::string name = environmentValue("WAYLAND_DISPLAY");
    if (name.empty()) {
        name = "wayland-0";
    }
    const std::string runtimeFolder = environmentValue("XDG_RUNTIME_DIR");
    if (name.front() != '/' && runtimeFolder.empty()) {
        return false;
    }
    const std::string path = name.front() == '/' ? name : runtimeFolder + '/' + name;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return false;
    }
    const bool connected =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return connected;
}

// Qt aborts the process when no platform it tries can start; asked first, nothing aborts. A
// platform that needs no display server (offscreen, vnc, eglfs...) is taken at its word.
bool hasUsableDisplay(int argc, char* argv[])
{
    std::vector<std::string> platforms = requestedPlatforms(argc, argv);
    if (platforms.empty()) {
        platforms = defaultPlatforms();
    }
    for (const std::string& platform : platforms) {
        if (platform == "xcb"                 ? canConnectToX11()
            : platform.starts_with("wayland") ? canConnectToWayland()
                                              : true) {
            return true;
        }
    }
    return false;
}

// The variables the user can check, as they are set; control characters shown as escapes, so
// that the line cannot drive the terminal it is printed on.
std::string shownValue(const std::string& value)
{
    std::string shown;
    for (const unsigned char character : value) {
        if (character < 0x20 || character == 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", character);
            shown += escape;
        } else {
            shown += char(character);
        }
    }
    return shown;
}

std::string displayVariables()
{
    std::string set;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const std::string value = environmentValue(variable);
        if (value.empty()) {
            continue;
        }
        set += (set.empty() ? "" : " and ") + std::string(variable) + '=' + shownValue(value);
    }
    return set.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : set + " can't be reached";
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
    if (!hasUsableDisplay(argc, argv)) {
        return fail("no display to show the tray on (" + displayVariables() +
                    "); start Quorvel in your desktop session, or run a command: quorvel help");
    }
    const std::string modulePath = privateModulePath(appModuleFileName);
    void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        return fail(std::string("cannot load the tray application: ") + ::dlerror());
    }
    const auto entry = reinterpret_cast<AppModuleEntry>(::dlsym(module, appModuleEntry));
    if (!entry) {
        return fail(std::string("cannot start the tray application: ") + ::dlerror());
    }
    return entry(argc, argv);
}
