# fish completion for quorvel: the command words, the profiles of the project around the
# current directory wherever a profile is expected, the options of each command, folders after
# "add", and the command to run after "run <profile>".

# The first line of `quorvel list` is the project's name; every other line starts with two
# characters, "* " for the active profile and two blanks otherwise. list shows a line break or
# another control character in a name as an escape such as \x0a, so a name printed with a
# backslash may not be the name: it is left out rather than offered as something the command
# would not find. A name that starts with "-" is offered only where the command cannot take it
# for an option.
function __quorvel_profiles
    set -l names (quorvel list 2>/dev/null | tail -n +2 | string sub --start 3 | string match -v -r -- '\\\\')
    if __quorvel_takes_dashes
        string join \n -- $names
    else
        string match -v -- '-*' $names
    end
    return 0
end

# Where a name that starts with "-" is a name: the profile of run, the value of --from and any
# word after "--".
function __quorvel_takes_dashes
    set -l tokens (commandline -opc)
    test "$tokens[2]" = run; and return 0
    test "$tokens[2]:$tokens[-1]" = new:--from; and return 0
    contains -- -- $tokens[3..-1]
end

function __quorvel_wants_command_word
    test (count (commandline -opc)) -eq 1
end

function __quorvel_command_is
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; and contains -- "$tokens[2]" $argv
end

# Options may stand anywhere after the command word, up to a "--"; the word being typed is the
# how-manieth that is not an option (0 for the first), the value after --from, --format or
# --from-file not counted. After "--" every word is a name.
function __quorvel_argument_index
    set -l tokens (commandline -opc)
    set -l index 0
    set -l skip 0
    set -l ended 0
    for token in $tokens[3..-1]
        if test $ended -eq 1
            set index (math $index + 1)
        else if test $skip -eq 1
            set skip 0
        else if test "$token" = --
            set ended 1
        else if contains -- "$tokens[2]:$token" new:--from export:--format edit:--from-file
            set skip 1
        else if not string match -q -- '-*' $token
            set index (math $index + 1)
        end
    end
    echo $index
end

function __quorvel_after_option
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 3; and test "$tokens[2]:$tokens[-1]" = "$argv[1]"
    and not contains -- -- $tokens[3..-2]
end

function __quorvel_wants_profile
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; or return 1
    if test "$tokens[2]" = run
        test (count $tokens) -eq 2
        return
    end
    __quorvel_after_option new:--from; and return 0
    __quorvel_after_option export:--format; and return 1
    __quorvel_after_option edit:--from-file; and return 1
    switch "$tokens[2]:"(__quorvel_argument_index)
        case switch:0 diff:0 diff:1 lint:0 edit:0 rename:0 delete:0 protect:0 unprotect:0 export:0
            return 0
    end
    return 1
end

function __quorvel_wants_folder
    __quorvel_command_is add; and test (__quorvel_argument_index) -eq 0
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

# An option given once is not offered again, and none after "--".
function __quorvel_offers_option
    __quorvel_command_is $argv[1]; or return 1
    set -l tokens (commandline -opc)
    not contains -- $argv[2] $tokens; and not contains -- -- $tokens[3..-1]
end

complete -c quorvel -f
complete -c quorvel -n __quorvel_wants_command_word -a list -d 'Profiles of the project you are in'
complete -c quorvel -n __quorvel_wants_command_word -a run -d "Run a command with a profile's variables"
complete -c quorvel -n __quorvel_wants_command_word -a add -d 'Add a folder as a project'
complete -c quorvel -n __quorvel_wants_command_word -a remove -d 'Remove the project you are in'
complete -c quorvel -n __quorvel_wants_command_word -a switch -d 'Write a profile to .env'
complete -c quorvel -n __quorvel_wants_command_word -a status -d 'Warnings of the project you are in'
complete -c quorvel -n __quorvel_wants_command_word -a prune -d 'Delete keyring texts that no project lists'
complete -c quorvel -n __quorvel_wants_command_word -a trash -d 'Move the profile files left beside the project to the Trash'
complete -c quorvel -n __quorvel_wants_command_word -a diff -d 'Keys that differ between two profiles'
complete -c quorvel -n __quorvel_wants_command_word -a lint -d 'Lines other programs read otherwise'
complete -c quorvel -n __quorvel_wants_command_word -a edit -d "Edit a profile's text"
complete -c quorvel -n __quorvel_wants_command_word -a new -d 'A new profile, a copy of the active one'
complete -c quorvel -n __quorvel_wants_command_word -a rename -d 'Rename a profile'
complete -c quorvel -n __quorvel_wants_command_word -a delete -d 'Delete a profile'
complete -c quorvel -n __quorvel_wants_command_word -a protect -d 'Ask for the password before a profile is used'
complete -c quorvel -n __quorvel_wants_command_word -a unprotect -d 'Stop asking for the password'
complete -c quorvel -n __quorvel_wants_command_word -a export -d "Print a profile's variables"
complete -c quorvel -n __quorvel_wants_command_word -a help -d 'Print the usage'
complete -c quorvel -n __quorvel_wants_command_word -s h -l help -d 'Print the usage'
complete -c quorvel -n __quorvel_wants_command_word -s V -l version -d 'Print the version'

complete -c quorvel -n '__quorvel_offers_option remove --yes' -l yes -d 'Remove without asking'
complete -c quorvel -n '__quorvel_offers_option delete --yes' -l yes -d 'Delete without asking'
complete -c quorvel -n '__quorvel_offers_option prune --yes' -l yes -d 'Delete without asking'
complete -c quorvel -n '__quorvel_offers_option trash --yes' -l yes -d 'Move to the Trash without asking'
complete -c quorvel -n '__quorvel_offers_option switch --save-edits' -l save-edits -d 'Keep the edits of .env in the active profile first'
complete -c quorvel -n '__quorvel_offers_option switch --discard-edits' -l discard-edits -d 'Replace the edits of .env'
complete -c quorvel -n '__quorvel_offers_option edit --keep-edits' -l keep-edits -d 'Leave the edits of .env as they are'
complete -c quorvel -n '__quorvel_offers_option edit --discard-edits' -l discard-edits -d 'Replace the edits of .env with the saved text'
complete -c quorvel -n '__quorvel_offers_option edit --from-file' -l from-file -r -F -d 'Start from a text that edit kept'
complete -c quorvel -n '__quorvel_offers_option status --all' -l all -d 'The warnings of every project'
complete -c quorvel -n '__quorvel_offers_option new --from' -l from -x -d 'Copy this profile instead of the active one'
complete -c quorvel -n '__quorvel_offers_option new --from-env' -l from-env -d 'Keep the text of .env when no profile is active'
complete -c quorvel -n '__quorvel_offers_option export --format' -l format -x -d 'sh, fish, json or dotenv'
complete -c quorvel -n '__quorvel_offers_option export --stamp' -l stamp -d 'The path of a file that changes with the profile'
complete -c quorvel -n '__quorvel_after_option export:--format' -x -a 'sh fish json dotenv'

complete -c quorvel -n __quorvel_wants_profile -a '(__quorvel_profiles)' -d Profile
complete -c quorvel -n __quorvel_wants_folder -a '(__fish_complete_directories (commandline -ct))'
complete -c quorvel -n __quorvel_wants_command -a '(__quorvel_command)'
