#pragma once

#include <QString>

// The desktop's trash, from which the user can take a file back.
class Trash
{
public:
    struct Result
    {
        bool moved = false;
        QString reason; // why nothing was moved, in a few words, when it was not
    };

    virtual ~Trash() = default;

    // Moves what stands at the path into the trash: a symbolic link itself, never its target.
    // Never deletes: where no trash can take the file, it stays and the reason says so.
    virtual Result moveToTrash(const QString& path) = 0;
};
