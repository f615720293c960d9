#pragma once

// How a presence check ended. The command line tells the user which it was; everything else
// only needs to know whether the user was verified.
enum class PasswordCheckOutcome
{
    verified,  // the user proved presence
    failed,    // the authentication service refused: a wrong password, or any error of its own
    cancelled, // the user called the check off, or could not be asked at all
};
