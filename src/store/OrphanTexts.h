#pragma once

#include "Project.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class PreferenceStore;
class SecretStore;

// A profile text in the keyring that no project of the stored list names: left by a process
// that ended between storing a text and listing it, or by a list edited by hand. Nothing can
// show or use it, so it can only be deleted.
struct OrphanText
{
    QUuid projectId;
    QString profile;

    bool operator==(const OrphanText&) const = default;
};

namespace OrphanTexts {

// The projects that a text may belong to, as stored now; none when the list could not be read
// whole, since an entry that could not be read may be the one that names a text.
std::optional<QList<Project>> listedProjects(const PreferenceStore& preferences);

// The items of the profile service whose account no profile of the projects names, ordered by
// project id and name. Only accounts of the form profile texts are stored under count: an item
// of another form is not a profile's, whatever it is. None when the keyring could not be read
// whole.
std::optional<QList<OrphanText>> find(SecretStore& secrets, const QList<Project>& projects);

struct Removal
{
    enum class Result
    {
        done,
        listBusy,       // the list's turn could not be had; nothing was deleted
        listUnreadable, // the list could not be read whole; nothing was deleted
        keyringRefused, // the keyring refused a deletion; `removed` were deleted before
    };
    Result result = Result::done;
    int removed = 0;
    // Chosen, but named by a project by the time of the deletion, or already gone.
    int kept = 0;
};

// Deletes those of `chosen` that are still orphans, judged under the list's turn, so that no
// profile another process lists meanwhile loses its text.
Removal removeStillOrphaned(SecretStore& secrets, PreferenceStore& preferences,
                            const QList<OrphanText>& chosen);

} // namespace OrphanTexts
