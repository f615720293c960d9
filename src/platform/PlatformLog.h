#pragma once

#include <QLoggingCategory>

// The operating system's services: keyring calls, file locks, folder events. Off unless asked for,
// e.g. QT_LOGGING_RULES="quorvel.platform.debug=true".
Q_DECLARE_LOGGING_CATEGORY(platformLog)
