#pragma once

#include "ProfileFileOnDisk.h"

#include <QList>
#include <QStringList>

// What needs the user's attention in one project.
struct Warnings
{
    bool edited = false;     // .env differs from the active profile's stored text
    QStringList missing;     // keys the example file declares and the active profile lacks, sorted
    bool notIgnored = false; // .env exists, git does not ignore it and does not track it
    // Something that is not a directory is at .env, but it cannot be read as text: not UTF-8,
    // not readable, too large, or no regular file at all. Nobody can tell what replacing it loses.
    bool unreadable = false;
    bool tracked = false; // git tracks .env, whatever .gitignore says
    // No listed profile is active (the active one was deleted, here or in a terminal), and .env
    // holds text that none of the project's profiles has: the next switch would lose it.
    bool envNotKept = false;
    // Files the project's profiles were imported from that are still beside it, by name.
    QList<ProfileFileOnDisk> filesOnDisk = {};

    bool isEmpty() const
    {
        return !edited && missing.isEmpty() && !notIgnored && !unreadable && !tracked &&
               !envNotKept && filesOnDisk.isEmpty();
    }

    friend bool operator==(const Warnings&, const Warnings&) = default;
};
