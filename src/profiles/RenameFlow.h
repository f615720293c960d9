#pragma once

#include "Selection.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class ProfileNameDialog;
class QWidget;
class Store;

// Asks for a profile's new name, one rename at a time. The name goes on only for the profile
// asked about: when it was renamed or given another text elsewhere while the dialog was open,
// the user is told that nothing was renamed instead. Renaming is the window's to do, as it
// decides where its editor goes.
class RenameFlow : public QObject
{
    Q_OBJECT

public:
    // The window is the parent of the dialog and the alerts, and of this.
    RenameFlow(Store& store, QWidget* window);

    void start(const Selection& profile);

Q_SIGNALS:
    // The rename counts as under way until the receiver returns: a request meanwhile is passed
    // over. The project's name, as it was when asked, is for telling that it went meanwhile.
    void nameChosen(const Selection& profile, const QString& newName, const QString& projectName);

private:
    QCoro::Task<> askForName(ProfileNameDialog* dialog);
    void passOn(const QString& typed);

    Store& m_store;
    QWidget* m_window = nullptr;
    // Set exactly while the dialog is open or its answer is acted on.
    std::optional<Selection> m_renaming;
    // The stored text of the profile the dialog was opened for: what the new name is for.
    std::optional<QByteArray> m_basis;
    QString m_projectName;
};
