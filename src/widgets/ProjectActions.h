#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

class QWidget;
class Store;

// What the panel and the profiles window ask the store to do when a question stands between
// the click and the change. Each names the project by its id and the profile by its name,
// touches nothing but the store, and looks the project up again after every question: when
// what the user was asked about has changed meanwhile (the project or the profile gone, another
// profile active, .env changed) it asks again or does nothing, never acts on the old world.
// Whatever started an action may be gone before it ends.
namespace ProjectActions {

enum class Authorization
{
    ask,   // a protected profile asks for the user's presence first
    given, // the user passed the presence check for this profile already (an unlocked editor)
};

// Switches the project's .env to the profile. Edits in .env that no profile has are replaced
// only after the user said so; a failure is reported with its cause. Only one question about a
// project's .env is open at a time: a second request brings it forward and ends.
QCoro::Task<> switchProfile(Store* store, QUuid projectId, QString profile,
                            Authorization authorization);

// Keeps .env's edits as the active profile's text, once the user passed the presence check
// when that profile is protected. True when they were stored; false also when .env or the
// active profile changed while the user was asked.
QCoro::Task<bool> saveEnvEdits(Store* store, QUuid projectId);

// Saves the text as the profile's. Saving the active profile rewrites .env, so edits in .env
// that no profile has are asked about first, as a switch does. True when the text was stored.
QCoro::Task<bool> saveProfile(Store* store, QUuid projectId, QString profile, QString text);

// Asks whether to delete the profile (an alert modal to `parent`'s window), then for the
// user's presence when it is protected, then deletes it. True when it was deleted.
QCoro::Task<bool> deleteProfile(Store* store, QUuid projectId, QString profile, QWidget* parent);

// Turns the profile's protection off once the user passed the presence check.
QCoro::Task<> stopProtecting(Store* store, QUuid projectId, QString profile);

// Asks whether to remove the project and its profiles (modal to `parent`'s window, or
// standing alone without one), then removes it; the store asks for the user's presence first
// when a profile is protected.
QCoro::Task<> removeProject(Store* store, QUuid projectId, QWidget* parent);

} // namespace ProjectActions
