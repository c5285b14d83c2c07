#!/usr/bin/env bash
# A keyboard macro end to end on a virtual X server, with the virtual mouse, driven with
# xdotool as a user does: a new macro recorded (Shift+A, a key held long enough to repeat,
# Escape and Enter, which leave the window open) while another X client hears none of the
# keys; a left-button step inserted and a delay edited through the step list's menu; Save;
# the macro given to slot K3 through its function menu; Apply; then K3 pressed on the mouse:
# the trace must hold the recorded keys as key reports, in order, with the recorded delays
# (15 ms at least).
# Usage (under xvfb-run): macro_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
set -u
app="$1"
shipped="$2"
pictures="$3"
layouts="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/skin-areas.sh"
source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

main_layout="$work/home/skins/INI_EN/skin_main_en.ini"
advanced_layout="$work/home/skins/INI_EN/skin_advance_en.ini"
row_height=28  # the default skin's function menu rows

# A point inside the Advanced page's control area (EDIT 3/4, MACRODISPLAY 1/2): x y.
control_point() {  # section, index, dx, dy (from the area's top-left)
    local x y w h
    read -r x y w h < <(skin_area "$advanced_layout" "$1" "$2")
    echo "$((X + x + $3)) $((Y + y + $4))"
}
no_popup() { [ -z "$(popups)" ]; }
some_popup() { [ -n "$(popups)" ]; }

# --- the other X client: it has the input focus and prints every key it gets ---
xev -name other-client -geometry 120x80+880+660 >"$work/xev.log" &
pids+=("$!")
wait_for xdotool search --name other-client >/dev/null
other="$(xdotool search --name other-client | head -1)"

make_home "$work/home"
trace="$work/trace.log"
pipe="$work/mouse.pipe"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" --control "$pipe" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "the window shows" wait_for window_shown
check "start-up applies" wait_for has_features "$trace" 14
locate_window
sleep 0.3
macros_before="$(ini_value "$work/home/Macro_EN.dat" Macros macroNum)"

# --- a new macro ---
click_item "$main_layout" 10
read -r nx ny < <(control_point EDIT 4 20 12)
xdotool mousemove "$nx" "$ny" click --repeat 3 1
xdotool key ctrl+a type "Typed"
click_item "$advanced_layout" 2
new_index="$macros_before"

# --- recorded while the other client has the focus ---
click_item "$advanced_layout" 4
xdotool windowfocus "$other" 2>/dev/null
heard_before="$(presses)"
xdotool keydown Shift_L key --delay 40 a keyup Shift_L
sleep 0.1
# B (by keycode) held well past the server's repeat delay (660 ms): its repeats come as
# releases and presses, the first often without the toolkit's auto-repeat mark.
xdotool keydown 56
sleep 1.2
xdotool keyup 56
sleep 0.1
xdotool key --delay 5 Escape
sleep 0.1
xdotool key Return
sleep 0.3
check "Escape and Enter are recorded and the window stays" window_shown
check "the other client heard none of the keys" test "$(presses)" -eq "$heard_before"
click_item "$advanced_layout" 4

# --- a left-button press before the first step, then the delay after it edited ---
read -r lx ly < <(control_point MACRODISPLAY 2 30 6)
xdotool mousemove "$lx" "$ly" click 1 key Home  # the list scrolled back to its first line
xdotool mousemove "$lx" "$ly" click 3
check "a right click on the first step opens the list's menu" wait_for some_popup
xdotool key Down Right Right Return  # Add Forward > Left Button > Down
check "a choice closes it" wait_for no_popup
# The delay line after the new first step is the second line: 26 pixels down lies in it for
# any line height from 14 to 25.
xdotool mousemove "$lx" $((ly + 20)) click 3
check "a right click on the delay line opens the menu" wait_for some_popup
xdotool key Down Down Down Return  # Modify Delay
sleep 0.3
xdotool type "250ms"
xdotool key Return
sleep 0.3
click_item "$advanced_layout" 5  # Save
check "Save writes the new macro" wait_for ini_is "$work/home/Macro_EN.dat" Macros macroNum $((macros_before + 1))

# --- the macro for K3 through its function menu, then Apply ---
click_item "$main_layout" 9
click_item "$main_layout" 28
check "K3's function menu opens" wait_for menu_open
id="$(xdotool search --onlyvisible --name '^MainMenuDlg$' | head -1)"
eval "$(xdotool getwindowgeometry --shell --prefix M_ "$id")"
macro_count=$((macros_before + 1))
xdotool mousemove $((M_X + M_WIDTH / 2)) $((M_Y + 8 * row_height + row_height / 2))
sub_shown() { popups | awk -v h=$((macro_count * row_height + 1)) '$5 == h { f = 1 } END { exit !f }'; }
check "the macro row opens the user macros" wait_for sub_shown
read -r _ bx by bw _ < <(popups | awk -v h=$((macro_count * row_height + 1)) '$5 == h { print; exit }')
last_y=$((by + (macro_count - 1) * row_height + row_height / 2))
xdotool mousemove $((M_X + M_WIDTH - 5)) "$last_y" sleep 0.1 mousemove $((bx + bw / 2)) "$last_y" sleep 0.2 click 1
check "choosing the new macro closes the menus" wait_for no_popup
click_item "$main_layout" 3
check "Apply sends fourteen reports" wait_for has_features "$trace" 28
check "K3 plays user macro $new_index" ini_is "$work/home/config.ini" Config1 K3 $((41 + new_index))
check "and is the host's (button 5)" grep -q '^07 10 05 00 ' <<<"$(features "$trace" | sed -n '15,28p')"

# --- K3 pressed on the mouse ---
echo "press 5" >"$pipe"
sleep 0.05
echo "release 5" >"$pipe"
played() { [ "$(features "$trace" | sed -n '29,$p' | grep -c '^07 15 ')" -ge 11 ]; }
check "the macro plays" wait_for played
sleep 0.3
# The playback's reports: "ms what", what being the held keys (usage IDs in hex, "-" for
# none) or "mouse".
awk '$2 == "feature" { n++ } $2 == "feature" && n > 28 {
        if ($4 == "15") { k = ""; for (i = 5; i <= 10; i++) if ($i != "00") k = k (k == "" ? "" : "+") $i
                          print $1, (k == "" ? "-" : k) }
        else if ($4 == "16") print $1, "mouse" }' "$trace" >"$work/played"
what="$(cut -d' ' -f2 "$work/played" | tr '\n' ' ')"
expected="mouse e1 e1+04 e1 - 05 - 29 - 28 - "
check "the steps play in order: left button, Shift+A, B, Escape, Enter ($what)" \
    test "${what:0:${#expected}}" = "$expected"
# The delays as saved: slot i's low and high byte are fields 46 + 4i and 47 + 4i of its value.
value="$(grep -A40 '^\[Macros\]' "$work/home/Macro_EN.dat" | grep -m1 "^$new_index=" | cut -d= -f2 | tr -d '\r')"
delays="$(awk -v v="$value" 'BEGIN { for (i = 0; i < 10; i++)
    print substr(v, 3 * (46 + 4 * i) + 1, 3) + 256 * substr(v, 3 * (47 + 4 * i) + 1, 3) }')"
check "the edited delay is saved (250 ms after the button step)" test "$(head -1 <<<"$delays")" -eq 250
check "B's delay is how long it was held" test "$(sed -n 6p <<<"$delays")" -ge 1150
# Each saved step as "key/action" (virtual-key code; 1 down, 2 up); B is 66.
steps="$(awk -v v="$value" 'BEGIN { n = substr(v, 3 * 43 + 1, 3) + 0
    for (i = 0; i < n; i++) print substr(v, 3 * (44 + 4 * i) + 1, 3) + 0 "/" substr(v, 3 * (45 + 4 * i) + 1, 3) + 0 }')"
check "the held B is one press and one release ($(grep '^66/' <<<"$steps" | tr '\n' ' '))" \
    test "$(grep '^66/' <<<"$steps" | tr '\n' ' ')" = "66/1 66/2 "
# Each report comes no sooner than the delays before it add up to, each at least 15 ms.
paste -d' ' <(head -n 11 "$work/played" | cut -d' ' -f1) <(echo 0; echo "$delays") >"$work/schedule"
check "every step waits its recorded delay, at least 15 ms" \
    awk 'NR == 1 { t0 = $1 } NR > 1 { due += ($2 < 15 ? 15 : $2); if ($1 - t0 < due - 1) bad = 1 }
         END { exit bad }' "$work/schedule"
# The player keeps to the schedule from the first report, so a press that went out late on a
# busy machine is followed by a release that much sooner: B's release is measured from when
# its press was due.
check "B plays as long as it was held" \
    awk 'NR == 1 { t0 = $1 } NR > 1 { due += ($2 < 15 ? 15 : $2) } NR == 6 { pressDue = t0 + due }
         NR == 7 { exit !($1 - pressDue >= $2 - 1 && $2 >= 1150) }' "$work/schedule"

kill -TERM "$pid"
wait "$pid"
check "the program ends as asked" test $? -eq 0
if [ "$failed" -gt 0 ]; then
    echo "--- played, and the saved delays ---"
    cat "$work/played"
    echo "$delays" | tr '\n' ' '
    echo
    echo "--- the saved steps ---"
    echo "$steps" | tr '\n' ' '
    echo
    echo "--- program's error output ---"
    cat "$work/err"
fi
e2e_finish
