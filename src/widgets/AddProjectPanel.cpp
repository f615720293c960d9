/*
 * Lets the user pick a directory and hands the first one selected to the store; cancelling leaves
 * the project list as it was.
 */
#include "AddProjectPanel.h"

#include "AwaitedDialog.h"
#include "Store.h"

#include <QFileDialog>
#include <QPointer>

QCoro::Task<> showAddProjectPanel(Store& store)
{
    // Both pointers are guarded because the store or the chooser may be destroyed while this task
    // is suspended.
    QPointer<Store> target = &store;
    QPointer<QFileDialog> chooser = new QFileDialog;
    chooser->setObjectName(QStringLiteral("addProjectPanel"));
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Add Project"));
    const std::optional<int> result = co_await awaitDialog(chooser);
    if (!chooser)
        co_return;
    const QStringList chosen = chooser->selectedFiles();
    chooser->deleteLater();
    if (result == QDialog::Accepted && target && !chosen.isEmpty())
        target->addProject(chosen.first());
}
