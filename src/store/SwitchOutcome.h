#pragma once

enum class SwitchOutcome
{
    switched,     // .env was written and the profile made active
    unsavedEdits, // .env holds text the active profile does not have, or cannot be read;
                  // nothing was done
    // Unknown project, no stored text, stored bytes that are not UTF-8 (readProfile tells), or
    // .env could not be written; nothing changed
    failed,
    // .env holds edits, and it or the active profile is no longer what the caller decided on
    // (another process switched or wrote meanwhile); nothing was done
    changedMeanwhile,
    // Another writer held the project list's turn for longer than a writer waits; nothing was
    // done, since nothing could be checked against what others write
    listBusy,
};
