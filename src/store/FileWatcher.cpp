/*
 * Picks out the file names worth reporting: ".envrc" passes, "my.env" does not.
 */
#include "FileWatcher.h"

bool FileWatcher::isRelevantName(QStringView name)
{
    return name.startsWith(u".env") || name == u".gitignore";
}
