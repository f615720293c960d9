#pragma once

#include <QByteArray>
#include <QString>

// A file beside a project that a profile was imported from and that still holds a text, which
// anyone who can read the folder can read without the keyring. `.env` is never one: it is the
// working copy.
struct ProfileFileOnDisk
{
    enum class Text
    {
        copy,    // the same as the profile's stored text
        differs, // not the same as the stored text, or not readable as text
        unknown, // the keyring could not be asked
    };

    QString fileName;
    QString profile;
    Text text = Text::unknown;
    bool isLink = false; // the link is what goes to the trash, never its target
    // Changes whenever what stands at the path changes, so that an answer given about the
    // file is not taken for a file that replaced it.
    QByteArray fingerprint;

    friend bool operator==(const ProfileFileOnDisk&, const ProfileFileOnDisk&) = default;
};
