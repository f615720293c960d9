/*
 * Gives each read its own Shell, which lives only for that call.
 */
#include "ShellModel.h"

#include "Shell.h"

namespace DotEnv::ShellModel {

Reading read(QStringView text, const Environment& environment)
{
    return Shell(text, environment).run();
}

} // namespace DotEnv::ShellModel
