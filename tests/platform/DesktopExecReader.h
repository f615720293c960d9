#pragma once

#include <QStringList>
#include <QStringView>
#include <optional>

// An independent reader of desktop-entry Exec values, following freedesktop.org's quoting and
// field-code rules, to check what the login item writes: the arguments of an Exec value as
// written in the file; none when it is malformed or holds a field code other than %%.
std::optional<QStringList> readExecArguments(QStringView value);
