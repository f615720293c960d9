#pragma once

#include "Project.h"
#include "Selection.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class ProfileNameDialog;
class QWidget;
class Store;

// Asks for the name of a project's new profile and makes it, as a copy of the active profile's
// text. One new profile at a time: a second request while one is asked for or still being made
// is passed over. Whenever nothing comes of a name typed, the user is told why; the dialog and
// its alerts open over the window.
class NewProfileFlow : public QObject
{
    Q_OBJECT

public:
    // The window is the parent of the dialog and the alerts, and of this.
    NewProfileFlow(Store& store, QWidget* window);

    void start(const QUuid& projectId);

Q_SIGNALS:
    void created(const Selection& profile);

private:
    QCoro::Task<> askForName(ProfileNameDialog* dialog);
    QCoro::Task<> createProfile(QString typed);
    // Whether a new profile may take the name: none of the project's profiles has it, now or
    // when the dialog opened.
    bool isFreeName(const QString& name, const Project& project) const;
    // Says why no profile of that name came into being.
    void tellNothingCreated(const QUuid& projectId, const QString& projectName,
                            const QString& name);

    Store& m_store;
    QWidget* m_window = nullptr;
    // The project as it was when the dialog opened; set exactly while a new profile is asked
    // for or being made.
    std::optional<Project> m_asking;
};
