#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading the small files the program depends on (dotenv files, the project list, the login
// entry) when anything else may stand at their path: a named pipe, a socket, a device or a
// link to one. Nothing here ever blocks or reads without bound.
namespace RegularFile {

// Far above any real dotenv file or project list; a larger file is not one of ours.
inline constexpr qint64 sizeLimit = 16 * 1024 * 1024;

// The bytes of the regular file at the path (symbolic links followed), or none when it is
// anything else, cannot be opened or read, or holds more than sizeLimit bytes.
std::optional<QByteArray> read(const QString& path);

} // namespace RegularFile
