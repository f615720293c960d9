#pragma once

#include <QLoggingCategory>

// What the dotenv functions report. Off unless asked for, e.g.
// QT_LOGGING_RULES="quorvel.dotenv.debug=true".
Q_DECLARE_LOGGING_CATEGORY(dotenvLog)
