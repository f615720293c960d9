#pragma once

#include "Reading.h"

#include <QStringView>

namespace DotEnv::PythonDotenvModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::PythonDotenvModel
