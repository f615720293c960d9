#pragma once

#include <QCoro/QCoroTask>
#include <QUuid>

class QWidget;
class Store;

// What the panel and the profiles window do for a .env that holds text no profile has, as after
// the active profile was deleted.
namespace EnvTextKeeping {

// Asks a name (modal to `parent`'s window, or standing alone without one), then keeps what .env
// holds as a new profile of that name, made active, as .env was when the dialog opened. Says
// why when nothing was kept. True when it was kept.
QCoro::Task<bool> keepAsProfile(Store* store, QUuid projectId, QWidget* parent);

} // namespace EnvTextKeeping
