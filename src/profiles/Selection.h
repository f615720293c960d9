#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// One profile of one project: what the profiles window's sidebar selects, and the identity of
// the editor beside it.
struct Selection
{
    QUuid projectID;
    QString profile;

    friend bool operator==(const Selection&, const Selection&) = default;
};

inline size_t qHash(const Selection& selection, size_t seed = 0)
{
    return qHashMulti(seed, selection.projectID, selection.profile);
}
