#pragma once

#include "Reading.h"

#include <QStringView>

// What parse() of the npm package dotenv sets from a text: version 18, as tests/readers'
// package-lock.json pins it. It follows the package's one regular expression over the whole
// text: blanks, line breaks included, may come before a key, after "export", around "=" (or
// after "KEY:") and before a quote. A value in single, double or back quotes may run over lines
// to its closing quote, which a backslash may hide; a bare value ends at "#" or a line end, and
// a "#" after a value begins a comment. Only a value that began with a double quote has \n and
// \r decoded. No expansion, no errors: a line the expression does not find is passed over.
namespace DotEnv::NodeDotenvModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::NodeDotenvModel
