/*
 * Shortens only at a folder boundary: with home /home/ann, /home/ann/x becomes ~/x, /home/anna
 * stays.
 */
#include "TildePath.h"

#include <QDir>

QString tildePath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home) {
        return QStringLiteral("~");
    }
    if (path.startsWith(home + u'/')) {
        return u'~' + path.mid(home.size());
    }
    return path;
}
