#include "PythonDotenvModel.h"

namespace DotEnv::PythonDotenvModel {

// TEMPORARY: replaced by the model itself before this branch is merged.
Reading read(QStringView, const Environment&)
{
    return {};
}

} // namespace DotEnv::PythonDotenvModel
