# Shared by the end-to-end scripts: a scratch folder with its own runtime folder (so the
# instance lock and socket are ours alone), background processes killed at the end, checks
# counted into one closing line, and readers of traces and INI files.
# Source it, then call e2e_finish last. A script may define e2e_extra_cleanup.

# The scripts compare Chinese titles and texts, which needs a UTF-8 locale: without LANG
# (the POSIX locale) xdotool's and grep's patterns would not match them. C.UTF-8 is on
# every Debian system, whatever locales are installed.
export LC_ALL=C.UTF-8
unset LANGUAGE

work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The autostart choice read and written is the scratch folder's, not the user's.
export XDG_CONFIG_HOME="$work/config"
# Nor are the decoded pictures kept in the user's cache.
export XDG_CACHE_HOME="$work/cache"
# Without a session bus libdbus starts one through the X server (dbus-launch) when the tray
# asks its questions: a daemon left behind per test display, and under ASan a fork that can
# deadlock in the child and hang the program. A bus address that leads nowhere makes those
# questions fail at once, as on a desktop without a bus.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=$work/no-session-bus}"
# xdotool's --sync waits have no end of their own: a window that never shows or takes the
# focus must fail a check, not hang the whole test until ctest kills it without a word.
xdotool() { timeout 30 xdotool "$@"; }
pids=()
e2e_cleanup() {
    if declare -F e2e_extra_cleanup >/dev/null; then e2e_extra_cleanup; fi
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap e2e_cleanup EXIT

passed=0
failed=0
check() {  # description, then a command that must succeed
    local what="$1"
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

wait_for() {  # up to 30 s (a loaded machine, sanitizers) for a command to succeed; looks again each time
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

fresh_home() {  # [folder]: a copy of the shipped files
    local home="${1:-$work/home}"
    rm -rf "$home"
    cp -r "$shipped" "$home"
}

ended() { ! kill -0 "$1" 2>/dev/null; }  # pid
features() { grep ' feature ' "$1" | cut -d' ' -f3-; }
has_features() { [ "$(features "$1" 2>/dev/null | wc -l)" -ge "$2" ]; }
ini_value() { grep -A40 "^\[$2\]" "$1" | grep -m1 "^$3=" | cut -d= -f2 | tr -d '\r'; }
ini_is() { [ "$(ini_value "$1" "$2" "$3")" = "$4" ]; }

e2e_finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
