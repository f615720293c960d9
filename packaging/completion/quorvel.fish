# fish completion for quorvel: the command words, the profiles of the project around the
# current directory after "run", and the command to run after the profile.

# The first line of `quorvel list` is the project's name; every other line starts with two
# characters, "* " for the active profile and two blanks otherwise.
function __quorvel_profiles
    quorvel list 2>/dev/null | tail -n +2 | string sub --start 3
end

function __quorvel_wants_command_word
    test (count (commandline -opc)) -eq 1
end

function __quorvel_wants_profile
    set -l tokens (commandline -opc)
    test (count $tokens) -eq 2; and test "$tokens[2]" = run
end

function __quorvel_wants_command
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 3; and test "$tokens[2]" = run
end

# The command after the profile, with or without a "--" before it, completes as if typed alone.
function __quorvel_command
    set -l tokens (commandline -opc)
    set -l skip 3
    if test (count $tokens) -ge 4; and test "$tokens[4]" = --
        set skip 4
    end
    __fish_complete_subcommand --fcs-skip=$skip
end

complete -c quorvel -f
complete -c quorvel -n __quorvel_wants_command_word -a list -d 'Profiles of the project you are in'
complete -c quorvel -n __quorvel_wants_command_word -a run -d "Run a command with a profile's variables"
complete -c quorvel -n __quorvel_wants_command_word -a help -d 'Print the usage'
complete -c quorvel -n __quorvel_wants_command_word -s h -l help -d 'Print the usage'
complete -c quorvel -n __quorvel_wants_command_word -s V -l version -d 'Print the version'
complete -c quorvel -n __quorvel_wants_profile -a '(__quorvel_profiles)' -d Profile
complete -c quorvel -n __quorvel_wants_command -a '(__quorvel_command)'
