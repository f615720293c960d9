#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What a switch does with .env when it holds what the active profile does not have.
enum class EnvEdits
{
    refuse,  // nothing is written
    save,    // .env's text becomes the active profile's first
    discard, // .env is overwritten
};

// What the caller saw of a project when it chose what to do with edits in .env. Saving or
// discarding is done only while both are still so: edits that another process made, or a .env
// that another switch wrote meanwhile, are not what the user decided about.
struct EnvBasis
{
    std::optional<QString> active;
    QByteArray envFingerprint; // EnvFile::fingerprint

    bool operator==(const EnvBasis&) const = default;
};
