#pragma once

#include <QString>

// What a profile's name alone says about it. Both treatments below look at the lower-cased name
// and read production in it, but they do not read the same words: the red of production (and the
// highest severity) goes to every name with "prod", "live" or "master" in it, while the
// protection a project gives unasked goes to names with "prod" only. A profile called live or
// master is therefore drawn as production yet guarded only once the user protects it.

// Drawn in production's red and ranked most severe.
bool isProductionProfileName(const QString& profile);
// Protected for as long as the user has not decided otherwise.
bool isProtectedByDefaultName(const QString& profile);
