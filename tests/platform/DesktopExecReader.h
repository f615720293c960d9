#pragma once

#include <QStringList>
#include <QStringView>
#include <optional>

// A reader of desktop-entry Exec values, written from the desktop entry specification, to check
// what the login item writes.
// The arguments of an Exec value as written in the file; none when it is malformed or holds a
// field code other than %%.
std::optional<QStringList> readExecArguments(QStringView value);
