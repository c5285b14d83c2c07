#!/usr/bin/env bash
# The bash completion of trq-gmouse-ctl: what it offers after the words typed so far.
# Usage: completion_test.sh PATH_TO_CTL COMPLETION_FILE
set -u
ctl="$1"
source "$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# offers "WORDS TYPED" EXPECTED...: completing the last word (empty after a trailing space)
# offers exactly EXPECTED, in any order; "has" checks that they are among the offers.
complete_words() {
    COMP_WORDS=("$ctl")
    local w
    for w in $1; do COMP_WORDS+=("$w"); done
    [[ "$1" == *" " || -z "$1" ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _trq_gmouse_ctl
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
offers() {
    local typed="$1"
    shift
    local got want
    got="$(complete_words "$typed")"
    want="$(printf '%s\n' "$@" | sort)"
    if [ "$got" = "$want" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: '$typed' offers [$(echo $got)], not [$*]"
    fi
}
has() {
    local typed="$1"
    shift
    local got
    got="$(complete_words "$typed")"
    for w in "$@"; do
        if grep -qxF -- "$w" <<<"$got"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAILED: '$typed' does not offer $w (offers: $(echo $got))"
        fi
    done
}

offers "sh" show show-window
offers "--home /tmp im" import-profile import-macros
offers "apply --pro" --profile
offers "apply --profile " 1 2 3 4 5
offers "set dpi-" dpi-level
offers "set K3 volume" volume+ volume-
offers "set k0 left" left-click
offers "set dpi2 4" 400 4000 4800
offers "set dpi1-enabled " on off
offers "set K3 mute " ""
offers "status extra " ""
offers "help se" set
offers "autostart " on off window headless
offers "autostart h" headless
offers "autostart off " ""
has "set K5 " dpi+ play/pause macro-12 middle-click
has "status --" --json --home
touch "$work/profile.ini"
offers "import-profile $work/pro" "$work/profile.ini"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
