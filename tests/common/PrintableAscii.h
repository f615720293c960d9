#pragma once

#include <QString>

// Every printable ASCII character once, the blank included: a value that no quoting may spoil.
inline QString everyPrintableAscii()
{
    QString all;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        all += QChar(c);
    }
    return all;
}
