/*
 * Runs a coroutine that asks for a name, has the store keep the text of .env under it, and tells
 * the user when the store refused. It is suspended while a dialog is open, and the store or the
 * parent may be destroyed meanwhile, so what is needed after a co_await is held in a QPointer or
 * as a copy.
 */
#include "EnvTextKeeping.h"

#include "Alert.h"
#include "AwaitedDialog.h"
#include "ProfileNameDialog.h"
#include "RefusalText.h"
#include "Store.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace EnvTextKeeping {

QCoro::Task<bool> keepAsProfile(Store* store, QUuid projectId, QWidget* parent)
{
    const QPointer<Store> target = store;
    // Whatever started this may be gone by the time the user has answered.
    const QPointer<QWidget> shownOver = parent;
    const std::optional<Project> project = store->project(projectId);
    if (!project) {
        co_return false;
    }
    // What the user is asked about: a .env changed while they name it is not kept unseen.
    const QByteArray seen = store->envFileFingerprint(projectId);
    ProfileNameDialog* dialog = ProfileNameDialog::forEnvText(project->name, parent);
    dialog->refuseUnusableNames(*store, projectId);
    QPointer<ProfileNameDialog> guarded = dialog;
    const std::optional<int> result = co_await awaitDialog(dialog);
    // The dialog may have gone with its parent, and the name with it.
    if (!guarded) {
        co_return false;
    }
    // Only queues the deletion, so the name can still be read below.
    guarded->deleteLater();
    if (result != QDialog::Accepted || !target) {
        co_return false;
    }
    const QString name = guarded->name().trimmed();
    if (target->keepEnvAsProfile(name, projectId, seen)) {
        co_return true;
    }
    // Nothing was awaited since `target` was checked, so it can still be asked for the reason.
    QMessageBox* alert =
        Alert::make(u"nothingKeptAlert"_s, QMessageBox::Information,
                    QCoreApplication::translate("EnvTextKeeping", "Nothing was kept"),
                    RefusalText::forKeptEnv(*target, projectId, project->name, name),
                    {{QCoreApplication::translate("EnvTextKeeping", "OK"), QMessageBox::AcceptRole,
                      u"okButton"_s}},
                    shownOver.data());
    co_await Alert::answer(alert);
    co_return false;
}

} // namespace EnvTextKeeping
