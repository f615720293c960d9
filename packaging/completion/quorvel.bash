# bash completion for quorvel: the command words, the profiles of the project around the
# current directory after "run", and the command to run after the profile.

# The profiles as `quorvel list` prints them: its first line is the project's name, and every
# other line starts with two characters, "* " for the active profile and two blanks otherwise.
_quorvel_profiles()
{
    quorvel list 2>/dev/null | tail -n +2 | cut -c3-
}

_quorvel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'list run help --help -h --version -V' -- "$cur")
        return
    fi
    [[ ${COMP_WORDS[1]} == run ]] || return

    if [[ $COMP_CWORD -eq 2 ]]; then
        # Names are offered escaped as they must be typed, so a blank stays part of the name.
        local name escaped
        while IFS= read -r name; do
            printf -v escaped '%q' "$name"
            [[ $escaped == "$cur"* ]] && COMPREPLY+=("$escaped")
        done < <(_quorvel_profiles)
        return
    fi

    # After the profile comes the command, with or without a "--" before it.
    local offset=3
    if [[ ${COMP_WORDS[3]} == -- && $COMP_CWORD -gt 3 ]]; then
        offset=4
    elif [[ $COMP_CWORD -eq 3 && $cur == -* ]]; then
        COMPREPLY=(--)
        return
    fi
    if declare -F _command_offset >/dev/null; then
        _command_offset "$offset"
    elif [[ $COMP_CWORD -eq $offset ]]; then
        mapfile -t COMPREPLY < <(compgen -c -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

complete -F _quorvel quorvel
