#pragma once

#include <QCoro/QCoroTask>
#include <optional>

class QDialog;

// Opens the dialog in front and waits for it without an event loop of its own. Answers the
// dialog's result when it finished, none when it was destroyed first (its parent closed,
// say): the waiting task always ends. It is never resumed from inside the dialog's destructor,
// so a task may go on to look at the world again. Whoever awaits deletes the dialog.
QCoro::Task<std::optional<int>> awaitDialog(QDialog* dialog);
