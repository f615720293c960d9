#pragma once

#include <QLoggingCategory>

// The tray application: its start, its instance and its panel. Off unless asked for, e.g.
// QT_LOGGING_RULES="quorvel.app.debug=true".
Q_DECLARE_LOGGING_CATEGORY(appLog)
