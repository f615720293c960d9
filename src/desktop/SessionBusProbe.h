#pragma once

#include "KeyringAbsence.h"

// Asks the session bus once; quiet on every failure, so no library writes to the terminal.
KeyringAbsence findKeyringAbsence();
