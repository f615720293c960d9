/*
 * Takes a name dialog from its check to the text it was accepted with, and holds helpers for
 * acting on that answer. A caller passes the dialog through refusingUnusableNames, awaits
 * acceptedName, and trims the result with typedName, because it comes back as typed.
 */
#include "ProfileNaming.h"

#include "Alert.h"
#include "AwaitedDialog.h"
#include "ProfileNameDialog.h"
#include "Store.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace ProfileNaming {

QString typedName(const QString& typed)
{
    return typed.trimmed();
}

ProfileNameDialog* refusingUnusableNames(ProfileNameDialog* dialog, const Store& store,
                                         QUuid projectId, const QString& renamed)
{
    dialog->refuseUnusableNames(store, projectId, renamed);
    return dialog;
}

QCoro::Task<std::optional<QString>> acceptedName(ProfileNameDialog* dialog)
{
    QPointer<ProfileNameDialog> guarded = dialog;
    const std::optional<int> result = co_await awaitDialog(dialog);
    // The dialog can be destroyed while this waits, for instance along with its parent.
    if (!guarded) {
        co_return std::nullopt;
    }
    // Deletion waits for the event loop, so the name can still be read below.
    guarded->deleteLater();
    // No result at all also differs from Accepted, and so counts as cancelled.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return guarded->name();
}

std::optional<QByteArray> storedBytes(Store& store, const QUuid& projectId, const QString& profile)
{
    const ProfileRead read = store.readProfile(projectId, profile);
    if (read.keyring != KeyringState::open || !read.text) {
        return std::nullopt;
    }
    // A stored empty text gives an empty array, which is not equal to none.
    return read.text->toUtf8();
}

void tellNothingDone(const QString& objectName, const QString& title, const QString& why,
                     QWidget* parent)
{
    Alert::answer(Alert::make(objectName, QMessageBox::Information, title, why,
                              {{QCoreApplication::translate("ProfileNaming", "OK"),
                                QMessageBox::AcceptRole, u"okButton"_s}},
                              parent));
}

} // namespace ProfileNaming
