#pragma once

#include "Reading.h"

#include <QStringView>
#include <array>

// Models of other programs that read the same .env file, so that the places where they read a
// line otherwise than `quorvel run` can be shown. Pure and total; safe on any thread.
namespace DotEnv::ReaderModels {

enum class Reader
{
    pythonDotenv, // python-dotenv, as Debian 12 ships it, with its default interpolation
    nodeDotenv,   // the npm package dotenv
    nodeEnvFile,  // node --env-file
    direnv,       // direnv's dotenv
    sh,           // a POSIX shell: set -a; . ./.env
};

inline constexpr std::array all{Reader::pythonDotenv, Reader::nodeDotenv, Reader::nodeEnvFile,
                                Reader::direnv, Reader::sh};

// The program's name as the user knows it: "python-dotenv", "node --env-file", …
QString name(Reader reader);

Reading read(Reader reader, QStringView text, const Environment& environment);

} // namespace DotEnv::ReaderModels
