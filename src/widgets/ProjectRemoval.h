#pragma once

#include "Project.h"

#include <QCoro/QCoroTask>

class QWidget;
class Store;

// Asks whether to remove the project and its profiles, then removes it; the store asks for the
// user's presence first when a profile is protected. Touches nothing but the store, so whatever
// opened it may be gone meanwhile. With a parent the question is modal to its window.
QCoro::Task<> requestProjectRemoval(Store* store, Project project, QWidget* parent = nullptr);
