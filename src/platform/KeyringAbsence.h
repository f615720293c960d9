#pragma once

// What keeps a terminal session from reaching any keyring at all, found without starting a
// keyring daemon or bringing up a prompt.
enum class KeyringAbsence
{
    none,            // a Secret Service is running or can be started on the session bus
    noSessionBus,    // no session bus can be reached: a console, an SSH login, a container
    noSecretService, // the bus is there, but nothing on it offers or can start a Secret Service
};
