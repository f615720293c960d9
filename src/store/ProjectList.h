#pragma once

#include "Project.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <memory>
#include <optional>

class PreferenceLock;
class PreferenceStore;

// The project list as it is kept between runs: a compact JSON array under the key "projects"
// of the application identifier "com.quorvel.app"; two older identifiers are read as fallbacks.
namespace ProjectList {

inline constexpr char16_t applicationId[] = u"com.quorvel.app";
inline constexpr char16_t preferenceKey[] = u"projects";

// Members of a stored entry that this program does not know, by project id: a newer version or
// a hand edit put them there, and a rewrite must not drop them.
using UnknownMembers = QHash<QUuid, QJsonObject>;

} // namespace ProjectList

// What of a stored list could not be read, for telling the user.
struct ProjectListDamage
{
    // Not an array at all (garbage, another type): no entry could be told from another.
    bool isWhollyUnreadable = false;
    // Entries that were there but broke the rules, an entry cut off by a truncation included.
    int skippedEntries = 0;
    // Where the stored bytes were copied before anything was written; empty while none is.
    QString keptCopy;
    // Ends before the array's closing bracket: whatever followed the cut is gone.
    bool isCutOff = false;
};

// Why a save left the stored list as it was.
struct ProjectListWriteFailure
{
    // The stored list could not be read whole, and a rewrite would drop what could not be read.
    // None: the list was whole, and writing it failed.
    std::optional<ProjectListDamage> damage;
};

struct PersistedProjects
{
    QList<Project> projects;
    ProjectList::UnknownMembers unknownMembers;
    // Set when the value under the application's own identifier, the only one ever rewritten,
    // could not be read whole.
    std::optional<ProjectListDamage> damage;
};

namespace ProjectList {

QByteArray encode(const QList<Project>& projects, const UnknownMembers& unknownMembers = {});
// Every entry that can be read, however damaged the rest: a broken entry costs only itself and
// a truncated array keeps the complete entries before the cut.
PersistedProjects decode(const QByteArray& data);

// Copies the own identifier's stored value to a new file beside it before it is replaced; the
// copy's path, or none when nothing could be copied.
std::optional<QString> keepUnreadableCopy(PreferenceStore& preferences);
// The turn at rewriting the own identifier's value; see PreferenceStore::lock.
std::unique_ptr<PreferenceLock> lock(PreferenceStore& preferences);

} // namespace ProjectList

// Never writes; an older identifier is read only when the own one holds nothing readable.
PersistedProjects loadPersistedProjects(const PreferenceStore& preferences);
// The value under the application's own identifier alone, the one that writers share; none when
// nothing is stored there.
std::optional<PersistedProjects> loadOwnProjects(const PreferenceStore& preferences);
bool saveProjects(PreferenceStore& preferences, const QList<Project>& projects,
                  const ProjectList::UnknownMembers& unknownMembers = {});
