#include "CliLog.h"

// Debug and info lines are for a person who asks for them; warnings still show.
Q_LOGGING_CATEGORY(cliLog, "quorvel.cli", QtWarningMsg)
