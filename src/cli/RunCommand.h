#pragma once

// `quorvel run <profile> [--] <cmd...>`: replaces the process with the command, the profile's
// variables added to its environment. Returns only on failure, with status 1.
// Takes the arguments after "run"; the array is null-terminated like argv.
int runCommand(int argc, char* argv[]);
