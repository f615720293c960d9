#pragma once

#include <QString>

// The path with the user's home folder written as "~", as a person reads it.
QString tildePath(const QString& path);
