#!/usr/bin/env bash
# Autostart and the unplug notice end to end, on a private session bus with a stand-in
# notification server and a virtual X server: the tool's and the window's one notice when
# the mouse is unplugged (answered, hung and absent server), the hidden start in the tray,
# and `autostart launch` handing over to the program the choice names.
# Usage (inside dbus-run-session and xvfb-run):
#   live_end_to_end.sh WINDOW CTL STUB SHIPPED_FOLDER SKIN_PICTURES SKIN_LAYOUTS
set -u
window="$1"
ctl="$2"
stub="$3"
shipped="$4"
pictures="$5"
layouts="$6"
bus="${DBUS_SESSION_BUS_ADDRESS:-}"
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/window_e2e.sh"
export DBUS_SESSION_BUS_ADDRESS="$bus"
export XDG_CONFIG_HOME="$work/config"
if [ -z "$bus" ] || [ -z "${DISPLAY:-}" ]; then
    echo "needs a session bus and a display (run inside dbus-run-session and xvfb-run)"
    exit 1
fi

home="$work/home"
make_home "$home"
pipe="$work/control.pipe"
notices="$work/notices.log"
touch "$notices"
stub_pid=""

start_stub() {  # answer | silent
    rm -f "$work/stub.out"
    "$stub" "$notices" "$1" >"$work/stub.out" &
    stub_pid=$!
    pids+=("$stub_pid")
    wait_for grep -q ready "$work/stub.out"
}
stop_stub() {
    [ -n "$stub_pid" ] && kill "$stub_pid" 2>/dev/null && wait "$stub_pid" 2>/dev/null
    stub_pid=""
}
notice_count() { grep -c '^Notify' "$notices"; }
has_line() { grep -q -- "$2" "$1" 2>/dev/null; }
tray_icon_shown() {  # the program's small window inside the tray host
    local w
    for w in $(xdotool search --onlyvisible --class trq-gmouse 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell --prefix T_ "$w")"
        [ "$T_WIDTH" -lt 64 ] && [ "$T_HEIGHT" -lt 64 ] && return 0
    done
    return 1
}

# The tool's run until the virtual mouse is unplugged; its exit code lands in $work/rc.
run_then_unplug() {
    rm -f "$work/rc" "$work/trace"
    ("$ctl" --home "$home" --virtual-mouse --trace "$work/trace" --control "$pipe" run \
        2>"$work/err"; echo $? >"$work/rc") &
    pids+=("$!")
    wait_for test -p "$pipe" && wait_for has_line "$work/trace" ' feature 07 12 ' || return 1
    echo unplug >"$pipe"
    wait_for test -s "$work/rc"
}

# --- the tool: one notice, which says the program will not come back by itself here ---
start_stub answer
check "run ends on unplug with the server answering" run_then_unplug
check "run's exit code is 0" test "$(cat "$work/rc" 2>/dev/null)" = 0
check "one notice" test "$(notice_count)" = 1
check "the notice names the program, the mouse and what to do" \
    grep -q $'^Notify\tTRQ_GMouse\tZQ-K770 mouse unplugged\t.*Start it again after plugging' "$notices"

# A server that takes the call and never answers keeps nobody: run still ends, with 0.
stop_stub
start_stub silent
check "run ends on unplug with a hung server" run_then_unplug
check "run's exit code is 0 with a hung server" test "$(cat "$work/rc" 2>/dev/null)" = 0
stop_stub
check "run ends on unplug with no server on the bus" run_then_unplug
check "run's exit code is 0 with no server" test "$(cat "$work/rc" 2>/dev/null)" = 0

# --- the window: the same one notice after it ends ---
start_stub answer
: >"$notices"
rm -f "$work/wrc"
("$window" --home "$home" --virtual-mouse --control "$pipe" 2>"$work/werr"; echo $? >"$work/wrc") &
pids+=("$!")
check "the window shows" wait_for window_shown
echo unplug >"$pipe"
check "the window ends on unplug" wait_for test -s "$work/wrc"
check "the window's exit code is 0" test "$(cat "$work/wrc" 2>/dev/null)" = 0
check "the window sent one notice" test "$(notice_count)" = 1
check "the window's notice is the tool's" grep -q $'^Notify\tTRQ_GMouse\tZQ-K770 mouse unplugged' "$notices"
stop_stub

# --- the hidden start: in the tray, a running copy left alone, a later plain start shows it ---
trayer --edge top --align right --widthtype pixel --width 120 --height 28 &
pids+=("$!")
# The tray is there once trayer's panel shows; before, a hidden start can only minimise.
check "the tray host is up" wait_for xdotool search --onlyvisible --class trayer
rm -f "$work/wrc"
("$window" --hidden --home "$home" --virtual-mouse --control "$pipe" 2>"$work/werr"
    echo $? >"$work/wrc") &
pids+=("$!")
check "a hidden start puts its icon in the tray" wait_for tray_icon_shown
check "a hidden start shows no window" window_hidden
check "a second hidden start ends at once with 0" "$window" --hidden --home "$home" --virtual-mouse
check "and leaves the running copy's window hidden" window_hidden
"$window" --home "$home" --virtual-mouse &
pids+=("$!")
check "a plain start shows the hidden copy's window" wait_for window_shown
echo unplug >"$pipe"
check "the hidden copy ends on unplug" wait_for test -s "$work/wrc"

# A hidden start without the mouse pops up no message box: it ends by itself, told on stderr.
rm -f "$work/wrc"
("$window" --hidden --home "$home" 2>"$work/werr"; echo $? >"$work/wrc") &
pids+=("$!")
check "a hidden start without the mouse ends by itself" wait_for test -s "$work/wrc"
check "with exit code 1" test "$(cat "$work/wrc" 2>/dev/null)" = 1
check "saying so on stderr" grep -q 'Please plug-in' "$work/werr"

# --- autostart: the choice, and launch handing over to what it names ---
check "autostart off is kept" "$ctl" autostart off
check "-q confirms nothing" test -z "$("$ctl" -q autostart off)"
check "launch starts nothing when off" "$ctl" autostart launch
check "headless is kept" "$ctl" autostart headless
check "the choice file says headless" grep -q '^Mode=headless' "$XDG_CONFIG_HOME/trq-gmouse/autostart.ini"
# The program launched is the tool's run on the real mouse, absent here: its message shows
# the hand-over happened.
"$ctl" autostart launch >/dev/null 2>"$work/lerr"
check "headless launch runs trq-gmouse-ctl run (rc 1, mouse absent)" test $? = 1
check "headless launch's run tells the mouse is absent" grep -q 'Please plug-in' "$work/lerr"
"$ctl" autostart window >/dev/null
env -u DISPLAY "$ctl" autostart launch >/dev/null 2>"$work/lerr"
check "window launch without a display starts nothing (rc 0)" test $? = 0
"$ctl" autostart launch >/dev/null 2>"$work/lerr"
check "window launch starts the hidden window (rc 1, mouse absent)" test $? = 1
check "the hidden window tells the absent mouse on stderr" grep -q 'trq-gmouse: Please plug-in' "$work/lerr"
"$ctl" autostart bogus 2>/dev/null
check "an unknown word is a usage error" test $? = 2

e2e_finish
