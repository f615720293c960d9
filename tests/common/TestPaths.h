#pragma once

#include <QString>

// Where the programs of this build folder and the source tree lie. CMake writes the values into
// a file of each build folder, so that the tests' own code is the same in every clone and a
// compiler cache serves one clone's objects to another.
namespace TestPaths {

extern const char* const quorvelBinaryPath;
extern const char* const sourceDirPath;
extern const char* const buildDirPath;
extern const char* const multiarch;
extern const char* const terminationSwitchHelperPath;
extern const char* const pamCheckHelperPath;
extern const char* const terminalConversationHelperPath;

inline QString quorvelBinary()
{
    return QString::fromUtf8(quorvelBinaryPath);
}

// A file or folder of the source tree, named relative to its top.
inline QString inSource(const char* relative)
{
    return QString::fromUtf8(sourceDirPath) + u'/' + QString::fromUtf8(relative);
}

inline QString inBuild(const char* relative)
{
    return QString::fromUtf8(buildDirPath) + u'/' + QString::fromUtf8(relative);
}

} // namespace TestPaths
