#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which names a project's profiles may take. Names are kept as typed; only the comparison looks
// through what a reader cannot see.
namespace ProfileNames {

// Not empty, free of "/", and not "." or "..", which read as a folder wherever a name stands
// beside a path ("api/..").
bool isWellFormed(const QString& name);

// The profile of `profiles` that `name` cannot stand beside: the same name, or one that reads
// the same, differing only in Unicode normalisation or in invisible characters. `renamed` is the
// profile that is to take the name, whose own look-alike is no obstacle. None when there is none.
std::optional<QString> clashingName(const QString& name, const QStringList& profiles,
                                    const QString& renamed = {});

// Why a project cannot have a profile of a name, for whoever words it.
struct Refusal
{
    enum class Kind
    {
        empty,     // nothing, or only white space, was typed
        slash,     // holds "/"
        dotName,   // "." or ".."
        taken,     // a profile of the very same name is listed
        lookalike, // a listed profile reads the same
        unchanged, // a rename to the name the profile has
    };
    Kind kind = Kind::empty;
    QString clash; // the listed profile, for taken and lookalike
};

// Why `name` cannot be a profile beside `profiles`; none when it can. `renamed` as above.
std::optional<Refusal> refusal(const QString& name, const QStringList& profiles,
                               const QString& renamed = {});

} // namespace ProfileNames
