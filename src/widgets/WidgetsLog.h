#pragma once

#include <QLoggingCategory>

// The shared widgets: the questions they asked and the answers. Off unless asked for, e.g.
// QT_LOGGING_RULES="quorvel.widgets.debug=true".
Q_DECLARE_LOGGING_CATEGORY(widgetsLog)
