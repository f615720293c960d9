#pragma once

#include "Reading.h"

#include <QStringView>

namespace DotEnv::ShellModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::ShellModel
