#pragma once

#include "ReaderModels.h"

#include <QList>
#include <QString>

// One line that another program reads otherwise than `quorvel run`. Never carries a value.
struct Disagreement
{
    int line = 0; // index of the line in the text split at LF
    QString key;
    QList<DotEnv::ReaderModels::Reader> readers; // in the order of ReaderModels::all
    DotEnv::ReadingRules reasons;

    friend bool operator==(const Disagreement&, const Disagreement&) = default;
};
