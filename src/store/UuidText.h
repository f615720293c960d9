#pragma once

#include <QString>
#include <QUuid>

// The one text form of a UUID wherever one is written: 36 characters, upper-case hexadecimal
// digits in groups of 8-4-4-4-12, no braces.
inline QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}
