#include "NodeDotenvModel.h"

namespace DotEnv::NodeDotenvModel {

// TEMPORARY: replaced by the model itself before this branch is merged.
Reading read(QStringView, const Environment&)
{
    return {};
}

} // namespace DotEnv::NodeDotenvModel
