#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class PreferenceStore;

// Which folder each project id was added for, kept beside the project list under the key
// "folders" of the application's own identifier, as a JSON object of id to path. It outlives
// damage to the list: a folder added again after its entry was lost finds the id that its
// profile texts are still kept under in the keyring.
namespace ProjectFolders {

inline constexpr char16_t preferenceKey[] = u"folders";

using Folders = QHash<QUuid, QString>;

QByteArray encode(const Folders& folders);
// None unless the whole value is an object of canonical ids to absolute paths: a record that
// is wrong in one place may be wrong in any other, so no part of it is trusted.
std::optional<Folders> decode(const QByteArray& data);

struct Stored
{
    Folders folders;
    // False when a damaged record could not be copied aside: writing over it would lose it.
    bool replaceable = true;
};

// Empty when nothing is stored. A damaged record is copied aside ("unreadable") and answered as
// empty, so that the next save replaces it. Read and written under the project list's turn.
Stored load(PreferenceStore& preferences);
bool save(PreferenceStore& preferences, const Folders& folders);

// The ids recorded for exactly this path, in the order of their text.
QList<QUuid> idsAt(const Folders& folders, const QString& path);

} // namespace ProjectFolders
