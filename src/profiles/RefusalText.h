#pragma once

#include <QString>
#include <QUuid>

class Store;

// Why the store changed nothing when the window asked it to name a profile, as the line of the
// alert that says so. Read right after the store answered false: from its lastRefusal, and the
// project as the store found it under the list's turn, which another process may have changed
// after the dialog last looked.
namespace RefusalText {

QString forRename(const Store& store, const QUuid& projectId, const QString& projectName,
                  const QString& oldName, const QString& newName);
QString forNewProfile(const Store& store, const QUuid& projectId, const QString& projectName,
                      const QString& name);
QString forKeptEnv(const Store& store, const QUuid& projectId, const QString& projectName,
                   const QString& name);

} // namespace RefusalText
