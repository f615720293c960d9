#pragma once

#include <QStringList>

// What needs the user's attention in one project.
struct Warnings
{
    bool edited = false;     // .env differs from the active profile's stored text
    QStringList missing;     // keys the example file declares and the active profile lacks, sorted
    bool notIgnored = false; // .env exists and git does not ignore it

    bool isEmpty() const { return !edited && missing.isEmpty() && !notIgnored; }

    friend bool operator==(const Warnings&, const Warnings&) = default;
};
