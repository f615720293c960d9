#pragma once

enum class SwitchOutcome
{
    switched,     // .env was written and the profile made active
    unsavedEdits, // .env holds text the active profile does not have, or cannot be read;
                  // nothing was done
    failed,       // unknown project, no stored text, or .env could not be written; nothing changed
};
