#include "AddProjectPanel.h"

#include "Store.h"

#include <QFileDialog>

void showAddProjectPanel(Store& store)
{
    auto* chooser = new QFileDialog;
    chooser->setObjectName(QStringLiteral("addProjectPanel"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Add Project"));
    QObject::connect(chooser, &QFileDialog::fileSelected, &store,
                     [&store](const QString& folder) { store.addProject(folder); });
    chooser->open();
    chooser->raise();
    chooser->activateWindow();
}
