#pragma once

#include <QString>

// One key that differs between two profiles. Never carries a value.
struct KeyDiff
{
    enum class Change
    {
        onlyLeft,
        onlyRight,
        changed
    };

    QString key;
    Change change = Change::changed;

    friend bool operator==(const KeyDiff&, const KeyDiff&) = default;
};
