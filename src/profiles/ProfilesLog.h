#pragma once

#include <QLoggingCategory>

// The profiles window: what its editor saved. Off unless asked for, e.g.
// QT_LOGGING_RULES="quorvel.profiles.debug=true".
Q_DECLARE_LOGGING_CATEGORY(profilesLog)
