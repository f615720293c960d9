#pragma once

#include <string>

// The path of one of the executable's own modules: beside the executable in the build folder,
// in the private library folder once installed. Each executable is built with its own folder.
std::string privateModulePath(const char* fileName);
