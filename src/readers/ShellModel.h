#pragma once

#include "Reading.h"

#include <QStringView>

// What a POSIX shell keeps after `set -a; . ./.env`: dash, Debian's /bin/sh, which the tests
// run. The text is shell code: single quotes take everything literally, line breaks included;
// in double quotes a backslash escapes only $ ` " \ and a line break; outside them it escapes
// any character. A "#" where a word would begin starts a comment. An assignment is NAME=word
// before the command word, `export` and `readonly` assign their arguments, and a quote left open
// is a syntax error that loads nothing. Parameter expansion and "~" are followed; a command
// substitution of plain words that are no builtin prints nothing, any other what no model knows;
// a command that is no builtin is "not found", its assignments gone with it. The rules are in
// ShellRules.h; the lexer, the word parser and the shell are ShellLexer, ShellWordParser and
// Shell.
namespace DotEnv::ShellModel {

Reading read(QStringView text, const Environment& environment);

} // namespace DotEnv::ShellModel
