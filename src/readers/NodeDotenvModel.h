#pragma once

#include "Reading.h"

#include <QStringView>

namespace DotEnv::NodeDotenvModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::NodeDotenvModel
