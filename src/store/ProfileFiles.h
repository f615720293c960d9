#pragma once

#include <QString>
#include <optional>

namespace ProfileFiles {

// The profile a file of a project folder is imported as: ".env" is the profile "default" and
// ".env.<name>" the profile <name>, except the example files, the temporary files of a write of
// .env and what editors leave beside a file. None for every other file.
std::optional<QString> profileName(const QString& fileName);

} // namespace ProfileFiles
