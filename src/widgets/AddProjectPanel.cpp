/*
 * Asks the user for a folder, adds it to the store as a project, and explains in an alert why that
 * failed or which files became no profile. The work is one coroutine that suspends while a dialog
 * is open, so the store or the chooser may be destroyed before it resumes. Both are therefore held
 * through QPointer and checked after the wait.
 */
#include "AddProjectPanel.h"

#include "Alert.h"
#include "AwaitedDialog.h"
#include "DisplayName.h"
#include "ProfileFiles.h"
#include "Store.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QMessageBox* okAlert(const QString& objectName, const QString& text, const QString& detail)
{
    return Alert::make(objectName, QMessageBox::Information, text, detail,
                       {{QCoreApplication::translate("AddProjectPanel", "OK"),
                         QMessageBox::AcceptRole, u"okButton"_s}});
}

// The files of the new project that no profile was made of, each with why, as `quorvel add`
// names them; none when every one was imported.
QMessageBox* leftOutAlert(const Project& project)
{
    QStringList lines;
    for (const ProfileFiles::LeftOutFile& file : ProfileFiles::leftOutFiles(project)) {
        lines.append(
            QCoreApplication::translate("AddProjectPanel", "Left out %1: %2")
                .arg(DisplayName::oneLine(file.fileName), ProfileFiles::leftOutReason(file.why)));
    }
    // Null stands for nothing to tell, so the caller must test the result before awaiting it.
    if (lines.isEmpty()) {
        return nullptr;
    }
    return okAlert(
        u"leftOutAlert"_s,
        QCoreApplication::translate("AddProjectPanel", "Not every file of %1 became a profile")
            .arg(DisplayName::oneLine(project.name)),
        lines.join(u'\n'));
}

// Reads what the store recorded about its latest attempt, so call it right after the failed add,
// before another operation can replace that record. The path is blamed last, when neither a busy
// list nor a failed write explains the refusal.
QString notAddedReason(const Store& store)
{
    if (store.lastRefusal() == StoreRefusal::listBusy) {
        return QCoreApplication::translate(
            "AddProjectPanel", "Another Quorvel process kept the project list busy. Try again.");
    }
    if (store.projectListWriteFailure()) {
        return QCoreApplication::translate("AddProjectPanel",
                                           "The project list could not be written.");
    }
    return QCoreApplication::translate("AddProjectPanel",
                                       "The folder's path is not one Quorvel can keep.");
}

} // namespace

QCoro::Task<> showAddProjectPanel(Store& store)
{
    // From the first co_await on, use this pointer and not the reference, which would dangle if
    // the store were destroyed meanwhile.
    QPointer<Store> target = &store;
    QPointer<QFileDialog> chooser = new QFileDialog;
    chooser->setObjectName(QStringLiteral("addProjectPanel"));
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setLabelText(QFileDialog::Accept,
                          QCoreApplication::translate("AddProjectPanel", "Add Project"));
    const std::optional<int> result = co_await awaitDialog(chooser);
    if (!chooser) {
        co_return;
    }
    // The selection is copied out before the chooser, which has no parent to delete it, is
    // scheduled for deletion.
    const QStringList chosen = chooser->selectedFiles();
    chooser->deleteLater();
    // An empty result compares unequal to Accepted, so a dialog that ended without an answer
    // counts as cancelled.
    if (result != QDialog::Accepted || !target || chosen.isEmpty()) {
        co_return;
    }
    const QString folder = chosen.first();
    // A folder that is a project already is not imported again: nothing was left out now.
    if (target->projectAt(folder)) {
        co_return;
    }
    if (!target->addProject(folder)) {
        QMessageBox* alert =
            okAlert(u"notAddedAlert"_s,
                    QCoreApplication::translate("AddProjectPanel", "%1 could not be added")
                        .arg(DisplayName::oneLine(folder)),
                    notAddedReason(*target));
        // The reason was already read into the alert's text, so nothing touches the store after
        // this wait.
        co_await Alert::answer(alert);
        co_return;
    }
    if (const std::optional<Project> added = target->projectAt(folder)) {
        if (QMessageBox* alert = leftOutAlert(*added)) {
            co_await Alert::answer(alert);
        }
    }
}
