#pragma once

#include <QString>

// One proposal to put quotes around an unquoted value that contains blanks.
struct QuoteFix
{
    int line = 0;   // index of the line in the text split at LF; the fix's identity in a list
    QString key;    // the line's key, for display
    QString before; // the line exactly as it stands
    QString after;  // the line that replaces it

    friend bool operator==(const QuoteFix&, const QuoteFix&) = default;
};
