#pragma once

#include "Reading.h"

#include <QStringView>

// What `node --env-file` puts into the environment: Node 20 (20.20), whose util.parseEnv shares
// the parser; the tests run the node at hand and skip it where it has no --env-file. CR is taken
// out of the text; a key is everything up to the next "=", line breaks included, less a leading
// "export ". A value in single, double or back quotes ends at the next such quote, lines over,
// with no escape to hide it, and the rest of its line is dropped; only inside double quotes is
// \n a line break. A "#" first on a line skips it and ends a bare value. Only spaces are
// trimmed. No expansion, no errors; a NUL ends a name or value, and a variable the environment
// already has keeps its value.
namespace DotEnv::NodeEnvFileModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::NodeEnvFileModel
