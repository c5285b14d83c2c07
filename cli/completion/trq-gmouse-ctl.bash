# bash completion for trq-gmouse-ctl

_trq_gmouse_ctl() {
    local cur prev
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD - 1]}"
    local commands="help version status apply run show-window export-profile import-profile
        export-macros import-macros show set functions macros autostart"
    local shared="--home --virtual-mouse --trace --control -q --quiet -h --help --version --"

    case "$prev" in
        --home)
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --trace | --control)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --profile)
            COMPREPLY=($(compgen -W "1 2 3 4 5" -- "$cur"))
            return
            ;;
    esac

    # The command and its operands so far; options may stand anywhere.
    local i word command="" operands=() ended=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        if [ "$ended" = 0 ]; then
            case "$word" in
                --) ended=1; continue ;;
                --home | --trace | --control | --profile) i=$((i + 1)); continue ;;
                -*) continue ;;
            esac
        fi
        if [ -z "$command" ]; then command="$word"; else operands+=("$word"); fi
    done

    if [ "$ended" = 0 ] && [[ "$cur" == -* ]]; then
        local own=""
        case "$command" in
            status) own="--json" ;;
            apply) own="--profile" ;;
            show) own="--profile --json" ;;
            set) own="--profile --force" ;;
            import-profile) own="--force" ;;
        esac
        COMPREPLY=($(compgen -W "$shared $own" -- "$cur"))
        return
    fi

    case "$command" in
        "")
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            ;;
        help)
            [ "${#operands[@]}" -eq 0 ] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            ;;
        export-* | import-*)
            [ "${#operands[@]}" -eq 0 ] && COMPREPLY=($(compgen -f -- "$cur"))
            ;;
        autostart)
            [ "${#operands[@]}" -eq 0 ] &&
                COMPREPLY=($(compgen -W "on off window headless" -- "$cur"))
            ;;
        set)
            if [ "${#operands[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "K0 K1 K2 K3 K4 K5 K6 dpi1 dpi2 dpi3 dpi4 dpi1-enabled
                    dpi2-enabled dpi3-enabled dpi4-enabled dpi-level led pointer-speed
                    wheel-speed wheel-status fire-interval" -- "$cur"))
            elif [ "${#operands[@]}" -eq 1 ]; then
                local values=""
                case "${operands[0],,}" in
                    k[0-6])
                        # The names as the tool takes them without quotes: "DPI +" as dpi+,
                        # "Left Click" as left-click.
                        values="$("${COMP_WORDS[0]}" functions 2>/dev/null |
                            sed -e 's/^ *[0-9]*  //' \
                                -e 's/\([[:alnum:]]\) \([[:alnum:]]\)/\1-\2/g' -e 's/ //g' |
                            tr '[:upper:]' '[:lower:]')"
                        ;;
                    dpi[1-4]) values="200 400 600 800 1000 1200 1600 2000 2400 3200 4000 4800" ;;
                    dpi[1-4]-enabled) values="on off" ;;
                    dpi-level) values="1 2 3 4" ;;
                    led) values="0 1 2 3" ;;
                    pointer-speed | wheel-speed) values="0 1 2 3 4 5 6 7 8 9" ;;
                    wheel-status) values="0 1" ;;
                esac
                COMPREPLY=($(compgen -W "$values" -- "$cur"))
            fi
            ;;
    esac
}

complete -F _trq_gmouse_ctl trq-gmouse-ctl
