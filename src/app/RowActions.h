#pragma once

#include "Project.h"

#include <QCoro/QCoroTask>
#include <QString>

class Store;

// What a project row starts: each runs on the main thread, suspending while a prompt or an
// alert is up, and touches nothing but the store it is given, so the row may be rebuilt or gone
// in the meantime. The alerts are opened, never run in an event loop of their own.
namespace RowActions {

// Switches the project's .env to the profile, asking first for a protected profile and
// asking what to do with edits that no profile has.
QCoro::Task<> requestSwitch(Store* store, Project project, QString profile);

} // namespace RowActions
