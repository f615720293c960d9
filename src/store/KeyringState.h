#pragma once

// What the user's secret store can do right now. Only `open` lets profile texts be read,
// written or deleted; the other two are told apart because the user's remedy differs.
enum class KeyringState
{
    open,
    locked,      // unlocking asks the user, through the desktop's own prompt
    unreachable, // no session bus, no Secret Service, or no default keyring to store into
};
