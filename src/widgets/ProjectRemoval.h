#pragma once

#include "Project.h"

#include <QCoro/QCoroTask>

class QMessageBox;
class QWidget;
class Store;

// Asks whether to remove the project and its profiles, then removes it; the store asks for the
// user's presence first when a profile is protected. Touches nothing but the store, so whatever
// opened it may be gone meanwhile.
QCoro::Task<> requestProjectRemoval(Store* store, Project project);
// The question alone, for a caller that awaits the answer itself; its "Remove Project and Its
// Profiles" button is named "removeButton". With a parent it is modal to the parent's window.
QMessageBox* projectRemovalQuestion(const Project& project, QWidget* parent);
