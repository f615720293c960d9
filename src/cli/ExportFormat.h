#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// How `quorvel export` writes a profile's variables for the program that reads them.
enum class ExportFormat
{
    sh,     // export NAME='value' lines, for eval "$(quorvel export p)" in any POSIX shell
    fish,   // one line of set -gx commands, for fish's eval (quorvel export p --format fish)
    json,   // one object, keys sorted
    dotenv, // NAME=value lines that this project's reader and other dotenv readers read back
};

std::optional<ExportFormat> exportFormatNamed(const QString& name);

struct ExportedVariables
{
    QByteArray text;
    // One line each, names escaped, for the variables that were left out or may be read
    // differently; never a value.
    QStringList warnings;
};

ExportedVariables exportVariables(const QHash<QString, QString>& variables, ExportFormat format);
