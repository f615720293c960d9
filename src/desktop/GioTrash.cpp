#include "GioTrash.h"

#include <QCoreApplication>
#include <QFile>
#include <gio/gio.h>

Trash::Result GioTrash::moveToTrash(const QString& path)
{
    // GIO looks at the entry with lstat and renames it: a link goes, its target stays. Where
    // no trash can take the file it answers an error, and nothing is deleted.
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved) {
        return {true, {}};
    }
    QString reason = error ? QString::fromUtf8(error->message)
                           : QCoreApplication::translate("GioTrash", "unknown error");
    if (error) {
        g_error_free(error);
    }
    return {false, reason};
}
