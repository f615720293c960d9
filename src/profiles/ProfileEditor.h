#pragma once

#include "Project.h"

#include <QString>
#include <QWidget>

class Store;

// Edits one profile of one project. The profile it was made for is its identity: the window
// makes a new editor whenever another profile is chosen.
class ProfileEditor : public QWidget
{
    Q_OBJECT

public:
    ProfileEditor(Store& store, const Project& project, const QString& profile,
                  QWidget* parent = nullptr);

    // The store's current copy of the project, given again whenever the store's projects change.
    void setProject(const Project& project);

private:
    Store& m_store;
    Project m_project;
    QString m_profile;
};
