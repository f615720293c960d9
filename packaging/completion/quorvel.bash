# bash completion for quorvel: the command words, the profiles of the project around the
# current directory wherever a profile is expected, the options of each command, folders after
# "add", and the command to run after "run <profile>".

# The profiles as `quorvel list` prints them: its first line is the project's name, and every
# other line starts with two characters, "* " for the active profile and two blanks otherwise.
# list shows a line break or another control character in a name as an escape such as \x0a, so
# a name printed with a backslash may not be the name: it is left out rather than offered as
# something the command would not find.
_quorvel_profiles()
{
    quorvel list 2>/dev/null | tail -n +2 | cut -c3- | grep -vF '\'
}

# usage: _quorvel_offer_profiles CURRENT-WORD [DASHES]
# Names are offered escaped as they must be typed, so a blank stays part of the name. One that
# starts with "-" is offered only with DASHES 1, where the command cannot take it for an option
# (after "--", or as the value of an option); elsewhere the command would refuse it.
_quorvel_offer_profiles()
{
    local cur=$1 dashes=${2:-0} name escaped
    while IFS= read -r name; do
        [[ $name == -* && $dashes != 1 ]] && continue
        printf -v escaped '%q' "$name"
        [[ $escaped == "$cur"* ]] && COMPREPLY+=("$escaped")
    done < <(_quorvel_profiles)
}

_quorvel_options()
{
    case $1 in
        remove | delete | prune | trash) echo --yes ;;
        switch) echo --save-edits --discard-edits ;;
        edit) echo --keep-edits --discard-edits --from-file ;;
        status) echo --all ;;
        new) echo --from --from-env ;;
        export) echo --format --stamp ;;
    esac
}

# The words of a command that are profiles, counted among its words that are not options.
_quorvel_takes_profile_at()
{
    case $1:$2 in
        switch:0 | diff:0 | diff:1 | lint:0 | edit:0 | rename:0 | delete:0 | protect:0 | unprotect:0 | \
            export:0) return 0 ;;
    esac
    return 1
}

_quorvel_run()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    # run takes the word after it as the profile, whatever it starts with.
    if [[ $COMP_CWORD -eq 2 ]]; then
        _quorvel_offer_profiles "$cur" 1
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

_quorvel_folders()
{
    if declare -F _filedir >/dev/null; then
        _filedir -d
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    fi
}

_quorvel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'list run add remove switch status prune trash diff lint edit new
            rename delete protect unprotect export help --help -h --version -V' -- "$cur")
        return
    fi
    local command=${COMP_WORDS[1]}
    if [[ $command == run ]]; then
        _quorvel_run
        return
    fi

    # Options may stand anywhere after the command word, up to a "--"; an option given once is
    # not offered again. After "--" every word is a name.
    local i position=0 given=" " ended=0
    local word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((ended)); then
            ((position++))
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ $command:$word == new:--from || $command:$word == export:--format ||
            $command:$word == edit:--from-file ]]; then
            given+="$word "
            ((i++))
        elif [[ $word == -* ]]; then
            given+="$word "
        else
            ((position++))
        fi
    done

    ((ended)) || case $command:${COMP_WORDS[COMP_CWORD - 1]} in
        new:--from)
            _quorvel_offer_profiles "$cur" 1
            return
            ;;
        export:--format)
            mapfile -t COMPREPLY < <(compgen -W 'sh fish json dotenv' -- "$cur")
            return
            ;;
        edit:--from-file)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
    esac

    if [[ $cur == -* ]] && ((!ended)); then
        local option
        for option in $(_quorvel_options "$command"); do
            [[ $given != *" $option "* && $option == "$cur"* ]] && COMPREPLY+=("$option")
        done
    fi
    if _quorvel_takes_profile_at "$command" "$position"; then
        _quorvel_offer_profiles "$cur" "$ended"
    elif [[ $command:$position == add:0 ]]; then
        _quorvel_folders
    fi
}

complete -F _quorvel quorvel
