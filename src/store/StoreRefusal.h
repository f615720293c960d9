#pragma once

// Why the last rename, removal or save changed nothing, for a caller that tells the user.
enum class StoreRefusal
{
    invalidName, // the new name is empty, holds "/", or is "." or ".."
    gone,        // the project or the profile is no longer listed under that name
    nameTaken,   // a profile is listed under the new name already
    notVerified, // the user's presence check did not succeed
    // A profile the user was not asked about became protected meanwhile
    changedMeanwhile,
    listBusy,       // another writer held the project list's turn for longer than a writer waits
    keyringClosed,  // the keyring is locked or cannot be reached
    keyringRefused, // the keyring is open and refused to read, store or delete a text
    listUnwritable, // the project list could not be written; projectListWriteFailure says why
    envChanged,     // .env is no longer what the caller looked at, or holds no text
    activeProfile,  // a profile is active: .env's text is that profile's to keep
};
