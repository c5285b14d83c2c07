#!/usr/bin/env bash
# The user's settings folder holds recorded keystrokes: whichever command makes it first,
# the installed programs make it 0700 (and the missing folders above it) with 0600 files,
# under the usual umask 022. Each command of the tool and the window's first start runs on
# a fresh, missing XDG_CONFIG_HOME. An export goes where the user chose and keeps the
# umask's bits there.
#   private_folder.sh BUILD_DIR
set -uo pipefail
build="$1"
shipped=/nonexistent  # e2e.sh's fresh_home is not used here
# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

umask 022
prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAILED: cmake --install"
    exit 1
fi
ctl="$prefix/bin/trq-gmouse-ctl"
export HOME="$work/home"
mkdir -p "$HOME"
log="$work/commands.log"
exports="$work/exports"  # a folder of the user's, open as most are
mkdir -m 755 "$exports"

# Files to import, exported from a scratch folder of their own.
XDG_CONFIG_HOME="$work/scratch" "$ctl" --virtual-mouse export-profile "$work/profile.ini" >>"$log" 2>&1
XDG_CONFIG_HOME="$work/scratch" "$ctl" --virtual-mouse export-macros "$work/macros.dat" >>"$log" 2>&1

# Every folder from XDG_CONFIG_HOME down is 0700 and every other entry 0600; prints the
# ones that are not.
not_private() {  # XDG_CONFIG_HOME
    [ -e "$1" ] || return 0
    find "$1" \( -type d ! -perm 700 \) -o \( ! -type d ! -perm 600 \) -printf '%m %p\n'
}

run_window() {  # the window's first start, from the menu entry's command line
    QT_QPA_PLATFORM=offscreen "$prefix/bin/trq-gmouse" --virtual-mouse --trace "$work/trace.$n" &
    local window=$!
    pids+=("$window")
    wait_for has_features "$work/trace.$n" 1
    kill -TERM "$window"
    wait "$window"
}

run_resident() {  # `run` until it has applied, then a termination signal
    "$ctl" --virtual-mouse --trace "$work/trace.$n" run &
    local pid=$!
    pids+=("$pid")
    wait_for has_features "$work/trace.$n" 1
    kill -TERM "$pid"
    wait "$pid"
}

# makes: whether the command makes the user's folder at all (so the check is not empty).
commands=(
    "makes|--virtual-mouse status"
    "makes|--virtual-mouse apply --profile 2"
    "makes|--virtual-mouse show"
    "makes|--virtual-mouse macros"
    "makes|--virtual-mouse set K6 Mute"
    "makes|--virtual-mouse import-profile $work/profile.ini"
    "makes|--virtual-mouse import-macros $work/macros.dat"
    "makes|--virtual-mouse export-profile $exports/profile.ini"
    "makes|--virtual-mouse export-macros $exports/macros.dat"
    "makes|autostart on"
    "makes|autostart off"
    "makes|autostart window"
    "makes|autostart headless"
    "-|autostart"
    "-|show-window"
    "-|help"
    "-|version"
    "-|functions"
    "makes|run"
    "makes|window"
)
n=0
for entry in "${commands[@]}"; do
    makes="${entry%%|*}"
    command="${entry#*|}"
    n=$((n + 1))
    export XDG_CONFIG_HOME="$work/$n/config"
    mkdir "$work/$n"
    echo "--- $command" >>"$log"
    read -ra words <<<"$command"
    case "$command" in
        window) run_window ;;
        run) run_resident ;;
        *) "$ctl" "${words[@]}" ;;
    esac >>"$log" 2>&1
    if [ "$makes" = makes ]; then
        check "$command: makes the user's folder" test -d "$XDG_CONFIG_HOME/trq-gmouse"
    fi
    wrong="$(not_private "$XDG_CONFIG_HOME")"
    check "$command: the user's folder is private${wrong:+:$'\n'$wrong}" test -z "$wrong"
done

# Exports are the user's files where the user put them: the umask decides, as for any file.
check "an exported profile keeps the umask's bits" test "$(stat -c %a "$exports/profile.ini")" = 644
check "exported macros keep the umask's bits" test "$(stat -c %a "$exports/macros.dat")" = 644

[ "$failed" -eq 0 ] || cat "$log"
e2e_finish
