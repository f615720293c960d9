#pragma once

#include "KeyringState.h"

#include <QString>

// What the interface says of a keyring that is not open; empty for an open one.
QString keyringStateText(KeyringState state);
