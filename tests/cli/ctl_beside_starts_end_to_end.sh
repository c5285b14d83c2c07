#!/usr/bin/env bash
# The tool's commands beside starts of the window and of `run` (virtual mouse, under a virtual
# X server): reads (status, show, macros, exports) never keep a start from happening, and a
# command that changes something only makes a start wait for it a moment. A start never fails
# and a hidden start (what autostart runs) is never skipped because of them.
# Usage (under xvfb-run): ctl_beside_starts_end_to_end.sh TRQ_GMOUSE TRQ_GMOUSE_CTL SHIPPED PICTURES LAYOUTS
set -u
app="$1"
ctl="$2"
shipped="$3"
pictures="$4"
layouts="$5"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

make_home "$work/home"
home=(--home "$work/home")
# Each loop runs the tool back to back until the file `stop` appears.
hammer() {  # tool arguments...
    (while [ ! -e "$work/stop" ]; do "$ctl" "${home[@]}" "$@" >/dev/null 2>&1; done) &
    pids+=("$!")
}
calm() {
    touch "$work/stop"
    wait "${pids[@]}" 2>/dev/null
    pids=()
    rm -f "$work/stop"
}
box_shown() { xdotool search --onlyvisible --name '^TRQ_GMouse$' >/dev/null 2>&1; }
close_box() {
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^TRQ_GMouse$' | head -1)" \
        key Return 2>/dev/null
}

# start_and_stop WHAT ARGS...: one start of the window; it must apply (its trace has the
# fourteen reports) and end with 0 on SIGTERM. Counts the starts that did not.
failed_starts=0
start_and_stop() {
    local what="$1" trace="$work/start.log"
    shift
    rm -f "$trace"
    "$app" "${home[@]}" --virtual-mouse --trace "$trace" "$@" 2>>"$work/err" &
    local pid=$!
    local started=0
    for _ in $(seq 200); do
        if has_features "$trace" 14; then started=1; break; fi
        if ended "$pid"; then break; fi
        if box_shown; then close_box; fi
        sleep 0.05
    done
    if [ "$started" = 1 ]; then
        kill -TERM "$pid"
        wait_for ended "$pid"
        wait "$pid" || started=0
    else
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    if [ "$started" = 0 ]; then
        failed_starts=$((failed_starts + 1))
        echo "$what: a start did not happen"
    fi
}

# --- window starts, shown and hidden, beside reads of the tool ---
hammer status
hammer show --json
hammer export-macros "$work/out.dat"
for i in $(seq 12); do start_and_stop "window start $i beside reads"; done
for i in $(seq 12); do start_and_stop "hidden start $i beside reads" --hidden; done
calm
check "every window start beside the tool's reads happened" test "$failed_starts" -eq 0
check "no start was refused or skipped" test "$(grep -c 'already running\|nothing to start' "$work/err")" -eq 0

# --- run's starts beside commands that change something (they hold the lock a moment) ---
"$ctl" "${home[@]}" export-profile "$work/p.ini" >/dev/null
failed_runs=0
hammer import-profile "$work/p.ini"
hammer status
for i in $(seq 12); do
    log="$work/run.log"
    rm -f "$log"
    "$ctl" "${home[@]}" --virtual-mouse --trace "$log" run 2>>"$work/run-err" &
    pid=$!
    if wait_for has_features "$log" 14; then
        kill -TERM "$pid"
        wait "$pid" || failed_runs=$((failed_runs + 1))
    else
        wait "$pid" 2>/dev/null
        failed_runs=$((failed_runs + 1))
    fi
done
calm
check "every run beside the tool's imports started and ended well" test "$failed_runs" -eq 0
check "run was never refused" test "$(grep -c 'already running' "$work/run-err" 2>/dev/null)" -eq 0

# --- a hidden start beside a change that holds the lock waits for it, then starts ---
failed_starts=0
hammer import-profile "$work/p.ini"
for i in $(seq 6); do start_and_stop "hidden start $i beside imports" --hidden; done
calm
check "every hidden start beside the tool's imports happened" test "$failed_starts" -eq 0

# --- a lost display leaves no socket file behind (the window ends by Qt's exit()) ---
Xvfb -displayfd 8 -screen 0 800x600x24 -nolisten tcp 8>"$work/display" 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
if wait_for test -s "$work/display"; then
    socket="$XDG_RUNTIME_DIR/CTRQ_GMouseApp"
    rm -f "$work/lost.log"
    DISPLAY=":$(cat "$work/display")" "$app" "${home[@]}" --virtual-mouse --trace "$work/lost.log" \
        2>/dev/null &
    pid=$!
    pids+=("$pid")
    check "the window on the second display starts" wait_for has_features "$work/lost.log" 14
    check "and answers on its socket" wait_for test -S "$socket"
    kill -KILL "$xvfb"
    check "the lost display ends the window" wait_for ended "$pid"
    check "and its socket file is gone" test ! -e "$socket"
else
    check "a second X server starts" false
fi

e2e_finish
