#pragma once

#include <QString>
#include <QStringView>

// How a value is written after the "=" and how the reader takes quotes off again.
namespace DotEnv::ValueQuoting {

// At least two characters, the first a single or double quote and the last the same quote.
bool isQuoted(QStringView value);
// The value without its pair of outer quotes, or the value itself when it has none.
QStringView unquoted(QStringView value);

QString quoted(QStringView value);

} // namespace DotEnv::ValueQuoting
