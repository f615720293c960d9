#include "NodeEnvFileModel.h"

namespace DotEnv::NodeEnvFileModel {

// TEMPORARY: replaced by the model itself before this branch is merged.
Reading read(QStringView, const Environment&)
{
    return {};
}

} // namespace DotEnv::NodeEnvFileModel
