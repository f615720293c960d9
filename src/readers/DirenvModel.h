#pragma once

#include "Reading.h"

#include <QStringView>

namespace DotEnv::DirenvModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::DirenvModel
