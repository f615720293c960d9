/*
 * Takes a request for another profile through authorization and the store's switch, and raises an
 * alert where the outcome calls for one. The first try passes false for discarding, so unsaved
 * edits come back as an outcome to ask about; the answer then decides between saving, discarding
 * and leaving things as they are.
 */
#include "RowActions.h"

#include "Alert.h"
#include "Store.h"

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> showWriteFailure(Project project)
{
    QMessageBox* alert = Alert::make(u"writeFailureAlert"_s, QMessageBox::Warning,
                                     u"Couldn't write "_s + project.name + u"/.env"_s,
                                     u"Check the folder still exists and is writable."_s,
                                     {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}});
    co_await Alert::answer(alert);
}

} // namespace

namespace RowActions {

// Project and profile are copies in the coroutine's frame, so they outlast the caller's own across
// each co_await; the store is a bare pointer and must live until the end.
QCoro::Task<> requestSwitch(Store* store, Project project, QString profile)
{
    if (project.active == profile)
        co_return;
    const bool authorized = co_await store->authorizeProfile(
        profile, project, u"switch "_s + project.name + u"/.env to"_s);
    if (!authorized)
        co_return;

    const SwitchOutcome outcome = store->switchProfile(profile, project.id, false);
    if (outcome == SwitchOutcome::failed) {
        co_await showWriteFailure(project);
        co_return;
    }
    if (outcome != SwitchOutcome::unsavedEdits)
        co_return;
    QMessageBox* alert = Alert::make(
        u"unsavedEditsAlert"_s, QMessageBox::Warning, project.name + u"/.env has unsaved edits"_s,
        u"They aren't in \u201C"_s + project.active.value_or(QString()) +
            u"\u201D. Switching to \u201C"_s + profile + u"\u201D replaces them."_s,
        {{u"Save Edits, Then Switch"_s, QMessageBox::AcceptRole, u"saveEditsButton"_s},
         {u"Discard Edits"_s, QMessageBox::DestructiveRole, u"discardEditsButton"_s},
         {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}});
    // The answer is compared with the button names given above; Cancel matches neither branch, so
    // nothing is switched.
    const QString choice = co_await Alert::answer(alert);
    if (choice == u"saveEditsButton") {
        store->saveEnvEdits(project);
        store->switchProfile(profile, project.id, false);
    } else if (choice == u"discardEditsButton") {
        store->switchProfile(profile, project.id, true);
    }
}

} // namespace RowActions
