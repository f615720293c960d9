#pragma once

#include "Reading.h"

#include <QStringView>

// What python-dotenv's dotenv_values() sets from a file: version 0.21, as Debian 12 ships it,
// which the tests run beside the model. The text is read with universal newlines, so CR LF and a
// lone CR are LF. "export" and blanks are skipped before a key; a key may be single-quoted. A
// value in single or double quotes runs over lines to its closing quote, which a backslash may
// hide; inside single quotes only \\ and \' are escapes, inside double quotes also \" and
// \a \b \f \n \r \t \v. After a closing quote only blanks and a "#" comment may follow; in a
// bare value a "#" after a blank begins a comment. A line that does not parse is reported and
// skipped. Every value, quoted or not, has ${NAME} and ${NAME:-DEFAULT} expanded from the file's
// values so far, then the environment; $NAME stays as written.
namespace DotEnv::PythonDotenvModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::PythonDotenvModel
