#pragma once

#include <QLoggingCategory>

// The store's operations: the project list's turn, switches and saves. Off unless asked for, e.g.
// QT_LOGGING_RULES="quorvel.store.debug=true".
Q_DECLARE_LOGGING_CATEGORY(storeLog)
