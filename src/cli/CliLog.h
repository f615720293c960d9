#pragma once

#include <QLoggingCategory>

// The terminal commands: which one started and how it ended. Off unless asked for, e.g.
// QT_LOGGING_RULES="quorvel.cli.debug=true".
Q_DECLARE_LOGGING_CATEGORY(cliLog)
