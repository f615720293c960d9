/*
 * Turns the store's last refusal into a sentence for the user. The functions for a rename and for
 * a kept .env first pick out the refusals they word in their own way; the rest goes to
 * commonReason, which looks at whether the project still exists, then at the refusal, and last at
 * the keyring's state. All of these are read from the store at the time of the call and nothing is
 * remembered between calls.
 */
#include "RefusalText.h"

#include "DisplayName.h"
#include "KeyringStateText.h"
#include "ProfileNameDialog.h"
#include "ProfileNames.h"
#include "Store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString& name)
{
    return QCoreApplication::translate("RefusalText", "\u201C%1\u201D")
        .arg(DisplayName::oneLine(name));
}

// What all three share: the list, the keyring, the project, the name.
QString commonReason(const Store& store, const QUuid& projectId, const QString& projectName,
                     const QString& name, const QString& renamed)
{
    const std::optional<Project> project = store.project(projectId);
    // This comes before the refusal because the name check below needs the project's profiles.
    // With the project gone, the name the caller passed in is the only one left to show.
    if (!project) {
        return QCoreApplication::translate("RefusalText", "%1 was removed meanwhile.")
            .arg(DisplayName::oneLine(projectName));
    }
    // With no refusal recorded, the keyring is taken as the cause, which leads to the last lines
    // of this function.
    switch (store.lastRefusal().value_or(StoreRefusal::keyringRefused)) {
    case StoreRefusal::listBusy:
        return QCoreApplication::translate(
            "RefusalText", "Another Quorvel process kept the project list busy. Try again.");
    case StoreRefusal::listUnwritable:
        return QCoreApplication::translate("RefusalText", "The project list could not be written.");
    case StoreRefusal::keyringClosed:
        return keyringStateText(store.keyringState());
    case StoreRefusal::nameTaken:
    case StoreRefusal::invalidName:
        // The refusal gives only the kind of trouble, so the name is checked again, against the
        // profiles the store has now, to get the exact reason.
        if (const std::optional<ProfileNames::Refusal> refusal =
                ProfileNames::refusal(name, project->profiles, renamed)) {
            return QCoreApplication::translate("RefusalText",
                                               "%1 It was taken elsewhere meanwhile.")
                .arg(ProfileNameDialog::reason(*refusal, name, project->name));
        }
        break;
    // Spelled out instead of left to a default, so that a compiler warning about unhandled values
    // can point here when StoreRefusal gains one.
    case StoreRefusal::gone:
    case StoreRefusal::notVerified:
    case StoreRefusal::changedMeanwhile:
    case StoreRefusal::keyringRefused:
    case StoreRefusal::envChanged:
    case StoreRefusal::activeProfile:
        break;
    }
    // A keyring state that has a text of its own explains more than the general sentence, which is
    // used only when that text is empty.
    const QString state = keyringStateText(store.keyringState());
    return state.isEmpty() ? QCoreApplication::translate("RefusalText",
                                                         "The keyring refused to store the text.")
                           : state;
}

} // namespace

namespace RefusalText {

QString forRename(const Store& store, const QUuid& projectId, const QString& projectName,
                  const QString& oldName, const QString& newName)
{
    // The project must still be there for the profile to be named as the missing one; otherwise
    // commonReason reports the project's removal.
    if (store.project(projectId) && store.lastRefusal() == StoreRefusal::gone) {
        return QCoreApplication::translate("RefusalText",
                                           "%1 was renamed or deleted elsewhere meanwhile.")
            .arg(quoted(oldName));
    }
    // The new name is the one to be judged, so it goes before the old one here.
    return commonReason(store, projectId, projectName, newName, oldName);
}

QString forNewProfile(const Store& store, const QUuid& projectId, const QString& projectName,
                      const QString& name)
{
    // No existing profile is being renamed, hence the empty last argument.
    return commonReason(store, projectId, projectName, name, {});
}

QString forKeptEnv(const Store& store, const QUuid& projectId, const QString& projectName,
                   const QString& name)
{
    const std::optional<Project> project = store.project(projectId);
    if (project && store.lastRefusal() == StoreRefusal::envChanged) {
        return QCoreApplication::translate(
            "RefusalText", ".env changed meanwhile, or can't be read as text: look at it again.");
    }
    // The active profile is optional and is read below, so it is tested first; without one,
    // commonReason answers.
    if (project && project->active && store.lastRefusal() == StoreRefusal::activeProfile) {
        return QCoreApplication::translate("RefusalText",
                                           "%1 was made active meanwhile; .env's text is its now.")
            .arg(quoted(*project->active));
    }
    return commonReason(store, projectId, projectName, name, {});
}

} // namespace RefusalText
