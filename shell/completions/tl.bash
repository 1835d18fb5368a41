# Completion for tl, the Trelvane PATH manager, in bash. bash-completion
# loads it by itself from its completions folder; it also works sourced
# into a bash without bash-completion.
#
# The first argument is the command: the options (DOS options in any letter
# case, as the program takes them), and the options of the host and of the
# shell function. The second is the directory argument: any directory after
# /A, an entry of the current PATH after /D. The program looks at the
# command as DOS does, for the first option found anywhere in it, so the
# directory argument is completed only where the program would use it.

_tl_complete() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -n =: || return
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
    fi
    COMPREPLY=()

    if ((cword == 1)); then
        local option upper=${cur^^}
        for option in /A /D /E /Q /S /SIZE /INFO --help --undo --version; do
            case $option in
                /*) [[ $option == "$upper"* ]] && COMPREPLY+=("$option") ;;
                *) [[ $option == "$cur"* ]] && COMPREPLY+=("$option") ;;
            esac
        done
        return 0
    fi
    ((cword == 2)) || return 0

    case ${words[1]^^} in
        *'?'* | */INFO* | */SIZE* | */Q* | */S* | *';'* | *'\'*)
            ;;
        */A*)
            if declare -F _filedir >/dev/null 2>&1; then
                _filedir -d
            else
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            fi
            ;;
        */D*)
            # The entries as the user would type them: quoted where the
            # shell would take them apart, each once.
            local entry quoted
            local -a entries
            local -A seen=()
            IFS=: read -r -d '' -a entries < <(printf '%s\0' "${PATH-}")
            for entry in "${entries[@]}"; do
                [[ -n $entry && -z ${seen[$entry]+set} ]] || continue
                seen[$entry]=1
                printf -v quoted '%q' "$entry"
                [[ $quoted == "$cur"* ]] && COMPREPLY+=("$quoted")
            done
            ;;
    esac
    return 0
}

complete -F _tl_complete tl
