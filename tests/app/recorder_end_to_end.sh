#!/usr/bin/env bash
# The macro recorder's hold on the keyboard, end to end on a virtual X server: while the
# window records, keys typed with xdotool reach it (Shift+A, the right Shift by keycode,
# Escape and Enter, saved and read back from the macro file) and another X client (xev,
# holding the input focus) gets none of them; every way out gives that client its keys back:
# Stop, leaving the Advanced page, minimising, hiding to the tray, Exit Driver, unplugging,
# SIGTERM and the program killed.
# Usage (under xvfb-run): recorder_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
set -u
app="$1"
shipped="$2"
pictures="$3"
layouts="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/skin-areas.sh"

source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

# On a failure, what the program said.
e2e_extra_cleanup() {
    if [ "$failed" -gt 0 ] && [ -s "$work/err" ]; then
        echo "--- the program's stderr:"
        cat "$work/err"
    fi
}

main_layout="$work/home/skins/INI_EN/skin_main_en.ini"
advanced_layout="$work/home/skins/INI_EN/skin_advance_en.ini"

start_trayer "hiding to the tray and the tray menu's Exit Driver are not tried"

# --- the other X client: a window with the input focus, printing every key it gets ---
xev -name other-client -geometry 120x80+880+660 >"$work/xev.log" &
pids+=("$!")
wait_for xdotool search --name other-client >/dev/null
other="$(xdotool search --name other-client | head -1)"
keys_since() {  # mark: the keycodes of the key presses the client got after the first `mark`
    awk -v mark="$1" '/^KeyPress event/ { n++; want = n > mark; next }
        want && /keycode/ { sub(/.*keycode /, ""); sub(/ .*/, ""); print; want = 0 }' "$work/xev.log"
}
focus_other() { timeout 3 xdotool windowfocus --sync "$other"; }  # looked for again by its callers
# B typed to the other client arrives, after every key typed before it: so when B is the only
# key it got since `mark`, none of those reached it and nothing holds the keyboard now.
b_arrived() { keys_since "$1" | grep -qx 56; }
only_b_since() {
    focus_other
    xdotool key b
    wait_for b_arrived "$1" && test "$(keys_since "$1")" = 56
}
check "the other client gets the keys typed to it" only_b_since "$(presses)"

pipe="$work/mouse.pipe"
start_app() {
    "$app" --home "$work/home" --virtual-mouse --control "$pipe" 2>>"$work/err" &
    pid=$!
    pids+=("$pid")
    wait_for window_shown || return 1
    locate_window
    wait_for to_advanced_page
}
# Clicks the Advanced tab until the page shows (a window just shown may not take clicks yet).
to_advanced_page() {
    click_item "$main_layout" 10
    [ "$(page_shown)" = advanced ]
}
# Record, then keys typed to the other client: Shift+A (xdotool lets go of Shift first), the
# right Shift by its keycode (by name xdotool presses the left one), Escape and Enter.
# The keys are typed once the other client was told the keyboard is grabbed: a focus-out
# "NotifyGrab" when it had the focus, else (the window took the focus when clicked) a
# focus-in "NotifyWhileGrabbed" as it takes the focus back; not after some time.
grabs() { grep -c 'mode NotifyGrab\|mode NotifyWhileGrabbed' "$work/xev.log"; }
grab_told() {
    focus_other
    [ "$(grabs)" -gt "$1" ]
}
record_keys() {
    focus_other
    mark="$(presses)"
    local grabs_before
    grabs_before="$(grabs)"
    click_item "$advanced_layout" 4
    wait_for grab_told "$grabs_before" || return 1
    xdotool key shift+a 62 Escape Return
}
stop_app() {
    kill -TERM "$pid" 2>/dev/null
    wait_for ended "$pid"
}

# --- Stop: the keys were the recorder's, and only its ---
make_home "$work/home"
if ! start_app; then
    check "the window shows" false
    e2e_finish
    exit
fi
check "Record grabs the keyboard" record_keys
check "while recording the window stays shown (Escape and Enter close nothing)" window_shown
click_item "$advanced_layout" 4
check "after Stop the other client gets keys again, and none typed while recording" \
    only_b_since "$mark"
click_item "$advanced_layout" 5  # Save macro
# Record 3, the one selected at start-up: fields 43 (stepCount), then 4 per step (virtual
# key, action, delay low, delay high).
steps() {
    ini_value "$work/home/Macro_EN.dat" Macros 3 |
        awk '{ printf "%d", substr($0, 130, 3); for (i = 0; i < 10; i++)
                 printf " %d/%d", substr($0, 133 + 12 * i, 3), substr($0, 136 + 12 * i, 3) }'
}
steps_are() { [ "$(steps)" = "$1" ]; }
check "the recorded steps are the keys typed, by their place" \
    wait_for steps_are "10 160/1 65/1 160/2 65/2 161/1 161/2 27/1 27/2 13/1 13/2"
stop_app

# --- every other way out gives the keyboard back ---
way_out() {  # description, then the command that ends the recording
    local what="$1"
    shift
    make_home "$work/home"
    start_app || { check "$what: the window shows" false; return; }
    check "$what: Record grabs the keyboard" record_keys
    "$@"
    check "$what: the other client gets keys again, and none typed while recording" \
        only_b_since "$mark"
    stop_app
}
way_out "leaving the Advanced page" click_item "$main_layout" 9
way_out "minimising" click_item "$main_layout" 12
if [ "$have_tray" -eq 1 ]; then
    way_out "hiding to the tray" click_item "$main_layout" 13
    exit_from_tray() {
        click_tray_icon 3 && sleep 0.5 && click_menu_entry 2 && wait_for ended "$pid"
    }
    way_out "Exit Driver" exit_from_tray
fi
unplug() { echo unplug >"$pipe" && wait_for ended "$pid"; }
way_out "unplugging the mouse" unplug
terminate() { kill -TERM "$pid" && wait_for ended "$pid"; }
way_out "SIGTERM" terminate
killed() {
    kill -KILL "$pid" && wait_for ended "$pid"
    wait "$pid" 2>/dev/null  # reaped quietly
}
way_out "the program killed" killed

e2e_finish
