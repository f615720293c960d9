#pragma once

#include "Reading.h"

#include <QStringView>

namespace DotEnv::NodeEnvFileModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::NodeEnvFileModel
