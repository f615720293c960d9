#pragma once

#include <QString>
#include <QStringView>

// How a value is written after the "=". Taking the quotes off again is the reading side's, in
// Assignment.
namespace DotEnv::ValueQuoting {

QString quoted(QStringView value);

} // namespace DotEnv::ValueQuoting
