#pragma once

#include <QString>
#include <optional>

// The files of a project folder.
namespace EnvFile {

QString envPath(const QString& folder);

// The file's text, or none when it cannot be read or is not valid UTF-8.
std::optional<QString> readText(const QString& filePath);

// Replaces <folder>/.env as a whole with a new 0600 file: readers see the old file or the new
// one, never a part. On failure the old file is untouched and no temporary file is left.
bool write(const QString& folder, const QString& text);

} // namespace EnvFile
