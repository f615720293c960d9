#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// Empty files under the user's cache folder, one for each profile, whose modification time
// moves whenever that profile's stored text is written or deleted, its name or its protection
// changes, or its project is removed. A shell hook that loads a profile watches its stamp
// rather than files every project shares, so that what others change loads nothing again and
// asks no password. A stamp's path is the project's id and a digest of the profile's name: it
// shows no name in clear. A stamp that cannot be touched is left as it is: the hook then loads
// again only when asked to.
namespace ProfileStamps {

QString path(const QUuid& projectId, const QString& profile);
// The stamp's path once it exists, made now when missing; none when it could not be made.
std::optional<QString> ensure(const QUuid& projectId, const QString& profile);
// Moves the modification time of each profile's stamp to now, making the stamp when missing.
void touch(const QUuid& projectId, const QStringList& profiles);

} // namespace ProfileStamps
