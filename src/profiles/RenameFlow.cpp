/*
 * Carries a rename from the dialog to a signal. start() notes the profile, its stored bytes and
 * the project's name, the coroutine waits for the typed name, and passOn() reads the store again
 * before emitting it. m_renaming is both the mark that a rename is under way and the record of
 * what is renamed.
 */
#include "RenameFlow.h"

#include "Alert.h"
#include "EditorQuestions.h"
#include "ProfileNameDialog.h"
#include "ProfileNaming.h"
#include "Store.h"

#include <QPointer>
#include <QWidget>

RenameFlow::RenameFlow(Store& store, QWidget* window)
    : QObject(window), m_store(store), m_window(window)
{}

void RenameFlow::start(const Selection& profile)
{
    if (m_renaming) {
        return;
    }
    m_renaming = profile;
    m_basis = ProfileNaming::storedBytes(m_store, profile.projectID, profile.profile);
    if (const std::optional<Project> project = m_store.project(profile.projectID)) {
        m_projectName = project->name;
    }
    askForName(ProfileNaming::refusingUnusableNames(
        ProfileNameDialog::forRename(profile.profile, m_window), m_store, profile.projectID,
        profile.profile));
}

QCoro::Task<> RenameFlow::askForName(ProfileNameDialog* dialog)
{
    // The window may be destroyed while the coroutine waits, and this with it, so no member is
    // touched after the wait until the pointer has been checked.
    QPointer<RenameFlow> self = this;
    const std::optional<QString> typed = co_await ProfileNaming::acceptedName(dialog);
    if (!self) {
        co_return;
    }
    if (typed) {
        passOn(*typed);
    }
    // Asked again, as a receiver of nameChosen may have destroyed this.
    if (self) {
        m_renaming.reset();
    }
}

void RenameFlow::passOn(const QString& typed)
{
    const QString newName = ProfileNaming::typedName(typed);
    if (!m_renaming) {
        return;
    }
    const Selection renaming = *m_renaming;
    // The name may stand for another profile now, renamed or changed by another process while
    // the dialog was open: the new name was meant for the one asked about.
    if (const std::optional<Project> now = m_store.project(renaming.projectID)) {
        const bool gone = !now->profiles.contains(renaming.profile);
        const ProfileRead read = m_store.readProfile(renaming.projectID, renaming.profile);
        const std::optional<QByteArray> bytes =
            read.text ? std::optional(read.text->toUtf8()) : std::nullopt;
        // Unless the keyring is open, differing bytes say nothing about a change, so just a
        // missing profile stops the rename then.
        const bool changed = !gone && read.keyring == KeyringState::open && bytes != m_basis;
        if (gone || changed) {
            Alert::answer(EditorQuestions::nothingRenamed(renaming.profile, gone, m_window));
            return;
        }
    }
    Q_EMIT nameChosen(renaming, newName, m_projectName);
}
