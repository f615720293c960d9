#pragma once

#include <QByteArray>

// Writes every byte to the descriptor, going on after short writes and interruptions by a
// signal; false when the descriptor refused.
bool writeAll(int descriptor, const QByteArray& bytes);
