#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which names a project's profiles may take. Names are kept as typed; only the comparison looks
// through what a reader cannot see.
namespace ProfileNames {

// Not empty and free of "/", which would make the name a path.
bool isWellFormed(const QString& name);

// The profile of `profiles` that `name` cannot stand beside: the same name, or one that reads
// the same, differing only in Unicode normalisation or in invisible characters. `renamed` is the
// profile that is to take the name, whose own look-alike is no obstacle. None when there is none.
std::optional<QString> clashingName(const QString& name, const QStringList& profiles,
                                    const QString& renamed = {});

} // namespace ProfileNames
