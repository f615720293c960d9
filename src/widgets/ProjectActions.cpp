/*
 * Runs the user's actions on projects and profiles as coroutines that ask, wait, look again and
 * only then call the store. The world can change during each wait, so the actions that touch .env
 * take an EnvSituation before asking and compare it with a new one afterwards. A switch goes from
 * switchProfile() through authorization to switchAuthorized(), which repeats its question until
 * the store's outcome is settled. Store pointers are used after waits, so the store must outlive
 * the running tasks.
 */
#include "ProjectActions.h"

#include "ActionQuestions.h"
#include "Alert.h"
#include "DisplayName.h"
#include "KeyringStateText.h"
#include "PlatformWords.h"
#include "Store.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using ActionQuestions::fittedName;
using ActionQuestions::quotedName;
using ActionQuestions::Replacing;

// What a question about .env was asked about; when any of it differs once the user has
// answered, the answer is about another world.
struct EnvSituation
{
    // None while the project has no active profile.
    std::optional<QString> active;
    // The store's fingerprint of the file, enough to notice a change.
    QByteArray envFile;
    bool profileExists = false;

    friend bool operator==(const EnvSituation&, const EnvSituation&) = default;
};

// None when the project is gone. Two such results compare equal, so callers that compare must also
// handle a missing project.
std::optional<EnvSituation> situation(const Store& store, const QUuid& projectId,
                                      const QString& profile)
{
    const std::optional<Project> project = store.project(projectId);
    if (!project) {
        return std::nullopt;
    }
    return EnvSituation{project->active, store.envFileFingerprint(projectId),
                        project->profiles.contains(profile)};
}

// The button's role is AcceptRole and its name "okButton"; callers here need not look at the
// answer, since there is nothing to choose.
QMessageBox* okAlert(const QString& objectName, const QString& text, const QString& informative)
{
    return Alert::make(objectName, QMessageBox::Warning, text, informative,
                       {{QCoreApplication::translate("ProjectActions", "OK"),
                         QMessageBox::AcceptRole, u"okButton"_s}});
}

// Why a switch failed, in the words the user can act on; none when the project is gone.
QMessageBox* switchFailureAlert(Store& store, const QUuid& projectId, const QString& profile)
{
    const std::optional<Project> project = store.project(projectId);
    if (!project) {
        return nullptr;
    }
    const QString what =
        QCoreApplication::translate("ProjectActions", "Couldn't switch %1/.env to %2")
            .arg(fittedName(project->name), quotedName(profile));
    // The keyring is looked at before the profile: a locked or unreachable one is the cause to
    // tell, and the profile is then not read at all.
    const KeyringState keyring = store.keyringState();
    if (keyring == KeyringState::locked) {
        return Alert::make(u"keyringAlert"_s, QMessageBox::Warning, what, keyringStateText(keyring),
                           {{QCoreApplication::translate("ProjectActions", "Unlock"),
                             QMessageBox::AcceptRole, u"unlockButton"_s},
                            {QCoreApplication::translate("ProjectActions", "Cancel"),
                             QMessageBox::RejectRole, u"cancelButton"_s}});
    }
    if (keyring == KeyringState::unreachable) {
        return okAlert(u"keyringAlert"_s, what, keyringStateText(keyring));
    }
    const ProfileRead read =
        project->profiles.contains(profile) ? store.readProfile(projectId, profile) : ProfileRead{};
    if (read.isNotText()) {
        return okAlert(
            u"notTextAlert"_s, what,
            QCoreApplication::translate("ProjectActions",
                                        "%1 is not text Quorvel can show: its stored bytes are not "
                                        "UTF-8.")
                .arg(quotedName(profile)));
    }
    // The project still lists the profile but the read gave no text. What none of these checks
    // explains falls through to the write failure below.
    if (project->profiles.contains(profile) && !read.text) {
        return okAlert(
            u"missingTextAlert"_s, what,
            QCoreApplication::translate("ProjectActions", "Its text is no longer in the keyring."));
    }
    return okAlert(u"writeFailureAlert"_s,
                   QCoreApplication::translate("ProjectActions", "Couldn't write %1/.env")
                       .arg(fittedName(project->name)),
                   QCoreApplication::translate("ProjectActions",
                                               "Check the folder still exists and is writable."));
}

// The only alert built in this file that takes a parent, which makes it modal to that window;
// okAlert() and the switch failures stand alone.
QMessageBox* removalQuestion(const QString& projectName, QWidget* parent)
{
    return Alert::make(
        u"removeProjectAlert"_s, QMessageBox::Warning,
        QCoreApplication::translate("ProjectActions", "Remove %1?").arg(fittedName(projectName)),
        QCoreApplication::translate("ProjectActions",
                                    "Its profiles are deleted from the %1. The project's .env file "
                                    "stays as it is.")
            .arg(platformWords().secretStore),
        {{QCoreApplication::translate("ProjectActions", "Remove Project and Its Profiles"),
          QMessageBox::DestructiveRole, u"removeButton"_s},
         {QCoreApplication::translate("ProjectActions", "Cancel"), QMessageBox::RejectRole,
          u"cancelButton"_s}},
        parent);
}

QCoro::Task<> reportSwitchFailure(Store* store, QUuid projectId, QString profile)
{
    QMessageBox* alert = switchFailureAlert(*store, projectId, profile);
    if (!alert) {
        co_return;
    }
    const QString choice = co_await Alert::answer(alert);
    // Unlocking does not repeat the switch: settle() counts the failure as reported, and the user
    // starts the switch again.
    if (choice == u"unlockButton") {
        co_await store->unlockKeyring();
    }
}

QMessageBox* listBusyAlert(const Store& store, const QUuid& projectId, const QString& profile)
{
    // The project may have been removed in the meantime; the message then names only the profile.
    const std::optional<Project> project = store.project(projectId);
    const QString what =
        project ? QCoreApplication::translate("ProjectActions", "Couldn't switch %1/.env to %2")
                      .arg(fittedName(project->name), quotedName(profile))
                : QCoreApplication::translate("ProjectActions", "Couldn't switch to %1")
                      .arg(quotedName(profile));
    return okAlert(
        u"listBusyAlert"_s, what,
        QCoreApplication::translate(
            "ProjectActions",
            "Another Quorvel process kept the project list busy; nothing was switched."));
}

// Tells why a switch did nothing; false when the switch is to be asked about again.
QCoro::Task<bool> settle(Store* store, QUuid projectId, QString profile, SwitchOutcome outcome)
{
    if (outcome == SwitchOutcome::failed) {
        co_await reportSwitchFailure(store, projectId, profile);
    } else if (outcome == SwitchOutcome::listBusy) {
        co_await Alert::answer(listBusyAlert(*store, projectId, profile));
    }
    // Failures and a busy list were reported above and count as settled, like a success. Only
    // unsavedEdits and changedMeanwhile give false, which sends switchAuthorized() round its loop
    // again.
    co_return outcome != SwitchOutcome::unsavedEdits&& outcome != SwitchOutcome::changedMeanwhile;
}

// The user's presence, when the project's active profile is protected, for keeping .env's
// edits in it: that writes into the profile as much as its editor's Save does.
QCoro::Task<bool> authorizeKeepingEdits(Store* store, const Project& project)
{
    // Without an active profile there is nothing to keep the edits in, so the answer is a refusal.
    if (!project.active) {
        co_return false;
    }
    // The project comes by reference: both callers hold it in their own frame and await this task
    // at once, so it lives through the wait.
    co_return co_await store->authorizeProfile(
        *project.active, project.id,
        QCoreApplication::translate("ProjectActions", "save %1/.env into").arg(project.name));
}

// Writes .env once the question about its edits is settled; the profile is authorized.
QCoro::Task<> switchAuthorized(Store* store, QUuid projectId, QString profile)
{
    for (;;) {
        // The first try carries no decision about edits. Every outcome except unsavedEdits ends
        // the task here, after settle() has told the user of a failure.
        const SwitchOutcome outcome = store->switchProfile(profile, projectId, false);
        if (outcome != SwitchOutcome::unsavedEdits) {
            co_await settle(store, projectId, profile, outcome);
            co_return;
        }
        // A question brought forward ends this run, so a repeated request does not put a second
        // one beside it.
        if (ActionQuestions::bringForwardEdits(projectId)) {
            co_return;
        }
        const std::optional<Project> project = store->project(projectId);
        // Taken before the question opens, to be compared with the state after the answer.
        const std::optional<EnvSituation> asked = situation(*store, projectId, profile);
        if (!project || !asked) {
            co_return;
        }
        // What the answer is about: the store saves or discards the edits only while .env and
        // the active profile are still these.
        const EnvBasis seen = store->envBasis(projectId);
        QMessageBox* question = ActionQuestions::edits(*project, profile, Replacing::bySwitch,
                                                       store->canSaveEnvEdits(projectId));
        const QString choice = co_await Alert::answer(question);
        // Any other button gives another name, and a closed or destroyed alert gives an empty one;
        // both leave .env alone.
        if (choice != u"saveEditsButton" && choice != u"discardEditsButton") {
            co_return;
        }
        if (choice == u"saveEditsButton") {
            // The authorization held so far is for the profile switched to. Saving writes into the
            // active one, which needs its own; discarding does not.
            const bool authorized = co_await authorizeKeepingEdits(store, *project);
            if (!authorized) {
                co_return;
            }
        }
        // Read after both waits, the question and the authorization, so that a change during
        // either is noticed. A target profile deleted meanwhile ends the switch.
        const std::optional<EnvSituation> answered = situation(*store, projectId, profile);
        if (!answered || !answered->profileExists) {
            co_return;
        }
        // .env or the active profile changed while the user was reading: ask about what is
        // there now.
        if (answered != asked) {
            // If .env was edited while the alert was open, its fingerprint differs and the answer
            // is dropped. The loop starts with a plain switch again, so no question follows if no
            // unsaved edits are left.
            continue;
        }
        const EnvEdits edits = choice == u"saveEditsButton" ? EnvEdits::save : EnvEdits::discard;
        // The comparison above cannot cover a change that comes after it. Passing the basis taken
        // before the question lets the store refuse with changedMeanwhile, which settle() turns
        // into another round.
        const SwitchOutcome second = store->switchProfile(profile, projectId, edits, seen);
        // Another process switched or wrote .env after the answer: that is asked about anew.
        const bool settled = co_await settle(store, projectId, profile, second);
        if (settled) {
            co_return;
        }
    }
}

} // namespace

namespace ProjectActions {

// Does nothing when the project is gone, the profile is already active or a question about this
// project's edits was brought forward. A project without an active profile never equals the name
// and goes on.
QCoro::Task<> switchProfile(Store* store, QUuid projectId, QString profile,
                            Authorization authorization)
{
    const std::optional<Project> project = store->project(projectId);
    if (!project || project->active == profile || ActionQuestions::bringForwardEdits(projectId)) {
        co_return;
    }
    // With any other value no authorization is asked for here, so the caller must have obtained it
    // already.
    if (authorization == Authorization::ask) {
        const bool authorized = co_await store->authorizeProfile(
            profile, projectId,
            QCoreApplication::translate("ProjectActions", "switch %1/.env to").arg(project->name));
        if (!authorized) {
            co_return;
        }
    }
    co_await switchAuthorized(store, projectId, profile);
}

// Gives false when there is no active profile, when authorization is refused or when the situation
// changed during it; otherwise the store's own result.
QCoro::Task<bool> saveEnvEdits(Store* store, QUuid projectId)
{
    const std::optional<Project> project = store->project(projectId);
    if (!project || !project->active) {
        co_return false;
    }
    // Must come before the authorization: taken afterwards, it would match itself and hide a
    // change made during the wait.
    const std::optional<EnvSituation> asked = situation(*store, projectId, *project->active);
    const bool authorized = co_await authorizeKeepingEdits(store, *project);
    // What the user allowed: these edits, into this profile.
    if (!authorized || situation(*store, projectId, *project->active) != asked) {
        co_return false;
    }
    co_return store->saveEnvEdits(projectId);
}

// Saves text into a profile, asking first when that would collide with edits in .env. The text
// stays in the coroutine's frame, so each round of the loop saves the same text.
QCoro::Task<bool> saveProfile(Store* store, QUuid projectId, QString profile, QString text)
{
    for (;;) {
        const std::optional<Project> project = store->project(projectId);
        if (!project || !project->profiles.contains(profile)) {
            co_return false;
        }
        // .env matters only when the saved profile is the active one. Saving "staging" while "dev"
        // is active goes straight to the store; saving "dev" does so only if .env has no unsaved
        // edits.
        if (project->active != profile || !store->hasUnsavedEnvEdits(projectId)) {
            co_return store->saveProfile(text, profile, projectId);
        }
        if (ActionQuestions::bringForwardEdits(projectId)) {
            co_return false;
        }
        const std::optional<EnvSituation> asked = situation(*store, projectId, profile);
        QMessageBox* question = ActionQuestions::edits(*project, profile, Replacing::bySave, false);
        const QString choice = co_await Alert::answer(question);
        if (choice != u"saveEditsButton" && choice != u"discardEditsButton") {
            co_return false;
        }
        // A changed situation voids the answer. The next round checks everything anew: it returns
        // false if the profile is gone and saves without asking if the edits are.
        if (situation(*store, projectId, profile) != asked) {
            continue;
        }
        // The same button means something else than in a switch: here it keeps .env as it is while
        // the profile gets the given text, and discarding rewrites .env.
        const ActiveEnvFile envFile =
            choice == u"saveEditsButton" ? ActiveEnvFile::keep : ActiveEnvFile::rewrite;
        co_return store->saveProfile(text, profile, projectId, envFile);
    }
}

// Asks whether to delete before asking for authorization, so that a cancelled question never
// demands the user's presence. True only if the store reports the deletion done.
QCoro::Task<bool> deleteProfile(Store* store, QUuid projectId, QString profile, QWidget* parent)
{
    QMessageBox* alert = ActionQuestions::deletion(profile, parent);
    const QString choice = co_await Alert::answer(alert);
    if (choice != u"deleteButton") {
        co_return false;
    }
    // The store finds the profile again and refuses when it is gone or was renamed meanwhile.
    const bool authorized = co_await store->authorizeProfile(
        profile, projectId, QCoreApplication::translate("ProjectActions", "delete"));
    if (!authorized) {
        co_return false;
    }
    co_return store->deleteProfile(profile, projectId);
}

// Ending protection goes through confirm() instead of authorizeProfile(), and a profile that is
// not protected returns before any prompt.
QCoro::Task<> stopProtecting(Store* store, QUuid projectId, QString profile)
{
    const std::optional<Project> project = store->project(projectId);
    if (!project || !project->isProtected(profile)) {
        co_return;
    }
    const bool verified = co_await store->confirm(
        QCoreApplication::translate("ProjectActions", "stop protecting %1 of %2")
            .arg(quotedName(profile), fittedName(project->name)));
    if (verified) {
        store->setProtected(false, profile, projectId);
    }
}

// Only the remove button leads to the store; cancelling, closing the alert or losing it with its
// parent leaves the project as it is.
QCoro::Task<> removeProject(Store* store, QUuid projectId, QWidget* parent)
{
    const std::optional<Project> project = store->project(projectId);
    if (!project) {
        co_return;
    }
    QMessageBox* question = removalQuestion(project->name, parent);
    const QString choice = co_await Alert::answer(question);
    if (choice == u"removeButton") {
        co_await store->removeProject(projectId);
    }
}

} // namespace ProjectActions
