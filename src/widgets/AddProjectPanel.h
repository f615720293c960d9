#pragma once

#include <QCoro/QCoroTask>

class Store;

// The folder chooser that adds a project: its accept button reads "Add Project", and a chosen
// folder goes to the store. It is opened and awaited, never run in an event loop of its own.
QCoro::Task<> showAddProjectPanel(Store& store);
