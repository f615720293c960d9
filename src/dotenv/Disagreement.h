#pragma once

#include "ReaderModels.h"

#include <QList>
#include <QString>

// One line that another program reads otherwise than `quorvel run`. Never carries a value, nor
// text that may be one: what a reader took for a key is kept only when it is a name that its line
// writes before an "=".
struct Disagreement
{
    int line = 0; // index of the line in the text split at LF
    QString key;  // empty where a reader took a line, or more, that is not an assignment
    QList<DotEnv::ReaderModels::Reader> readers; // in the order of ReaderModels::all
    DotEnv::ReadingRules reasons;
    int lines = 1; // how many lines, from line on, were read as that one line
    // The readers refuse the whole text, and so load none of it; line is where they stop.
    bool wholeFile = false;
    // quorvel run reads an assignment there whose key is no name: the key is not shown either.
    bool unnamedKey = false;

    friend bool operator==(const Disagreement&, const Disagreement&) = default;
};
