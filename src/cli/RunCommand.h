#pragma once

// `quorvel run [--] <profile> [--] <cmd...>`: replaces the process with the command, the
// profile's variables added to its environment. A first "--" ends quorvel's options, the one
// after the profile separates the command; a further one belongs to the command. A command
// that exec would refuse for its size is refused first, naming the variable.
// Returns only on failure, with status 1.
// Takes the arguments after "run"; the array is null-terminated like argv.
int runCommand(int argc, char* argv[]);
