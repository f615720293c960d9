#pragma once

#include "Trash.h"

// The freedesktop trash, through GIO: the file goes into the trash of the user's data folder,
// or into the trash folder at the top of its own file system, with the record of where it came
// from that file managers read to put it back.
class GioTrash : public Trash
{
public:
    Result moveToTrash(const QString& path) override;
};
