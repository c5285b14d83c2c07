#!/usr/bin/env bash
# trq-gmouse's function menus end to end on a virtual X server, with the virtual mouse,
# driven with xdotool: a slot's menu and a function from a sub-menu, the left-button warning
# cancelled and then gone on with, Apply (trace and config.ini), and a press on the window
# that still acts while a menu is open, a built-in macro chosen in Chinese; the choices
# again after a restart.
# Usage (under xvfb-run): menus_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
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
warning_layout="$work/home/skins/INI_EN/LBWarning_en.ini"
row_height=28  # the default skin's menu rows

popup_sized() { popups | awk -v w="$1" -v h="$2" '$4 == w && $5 == h { print; exit }'; }
menu_closed() { ! menu_open && [ -z "$(popups)" ]; }
warning_shown() { [ -n "$(popup_sized 440 180)" ]; }

click_warning() {  # item
    local id wx wy w h cx cy
    read -r id wx wy w h < <(popup_sized 440 180)
    read -r cx cy < <(skin_centre "$warning_layout" BUTTONPOS "$1")
    xdotool mousemove $((wx + cx)) $((wy + cy)) click 1
    sleep 0.3
}
# The function menu's place: M_X M_Y.
locate_menu() {
    local id
    id="$(xdotool search --onlyvisible --name '^MainMenuDlg$' | head -1)"
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell --prefix M_ "$id")"
    MENU_WID="$id"
}
menu_row() {  # row: x y of its centre on the screen
    echo "$((M_X + M_WIDTH / 2)) $((M_Y + (${1} - 1) * row_height + row_height / 2))"
}

make_home "$work/home"
trace="$work/trace.log"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "the window shows" wait_for window_shown
check "start-up applies" wait_for has_features "$trace" 14
locate_window
sleep 0.3

# --- K3: Multimedia > Volume - (code 25) ---
click_main 28
check "a press on slot K3 opens its menu" wait_for menu_open
locate_menu
read -r sx sy < <(skin_area "$main_layout" BUTTONPOS 28 | awk -v x="$X" -v y="$Y" '{ print x + $1, y + $2 + $4 }')
check "below the slot" test "$M_X $M_Y" = "$sx $sy"
check "and the window keeps the keyboard focus" test "$(xdotool getwindowfocus 2>/dev/null)" != "$MENU_WID"
read -r rx ry < <(menu_row 8)
xdotool mousemove "$rx" "$ry"
sub_shown() { [ -n "$(popup_sized 200 $((10 * row_height + 1)))" ]; }
check "hovering Multimedia opens its sub-menu" wait_for sub_shown
read -r _ bx by bw _ < <(popup_sized 200 $((10 * row_height + 1)))
check "beside the menu, its last row level with the row" \
    test "$bx $((by + 9 * row_height))" = "$((M_X + M_WIDTH)) $((M_Y + 7 * row_height))"
xdotool mousemove $((M_X + M_WIDTH - 5)) "$ry" sleep 0.1 mousemove $((bx + bw / 2)) "$ry" sleep 0.1
xdotool mousemove $((bx + bw / 2)) $((by + 4 * row_height + row_height / 2)) sleep 0.2 click 1
check "choosing Volume - closes both menus" wait_for menu_closed

# --- K0, the last left button: the warning, cancelled ---
click_main 25
check "a press on slot K0 shows the left-button warning first" wait_for warning_shown
check "and no menu yet" test -z "$(xdotool search --onlyvisible --name '^MainMenuDlg$')"
click_warning 1
gone() { ! warning_shown; }
check "Cancel closes the warning" wait_for gone
check "and opens no menu" menu_closed

# --- gone on with: Right Click for K0 ---
click_main 25
check "the warning again" wait_for warning_shown
click_warning 0
check "Continue opens the menu" wait_for menu_open
locate_menu
read -r rx ry < <(menu_row 2)
xdotool mousemove "$rx" "$ry" sleep 0.2 click 1
check "Right Click closes it" wait_for menu_closed
check "nothing is sent before Apply" test "$(features "$trace" | wc -l)" -eq 14

click_main 3
check "Apply sends fourteen reports" wait_for has_features "$trace" 28
applied="$(features "$trace" | sed -n '15,28p')"
check "K3 (button 5) is the host's now" grep -q '^07 10 05 00 ' <<<"$applied"
check "K0 (button 1) right click" grep -q '^07 10 01 02 ' <<<"$applied"
check "K1 (button 2) took the left click" grep -q '^07 10 02 01 ' <<<"$applied"
for section in Config1 Config6; do
    check "$section keeps K0 2, K1 1, K3 25" \
        test "$(ini_value "$work/home/config.ini" $section K0) $(ini_value "$work/home/config.ini" $section K1) $(ini_value "$work/home/config.ini" $section K3)" = "2 1 25"
done

# --- a press on the window with a menu open acts through the window's rules ---
click_main 27
check "K2's menu opens" wait_for menu_open
click_main 55
check "a press on a DPI level closes the menu" wait_for menu_closed
click_main 0
check "and the press selected the level (saved)" wait_for ini_is "$work/home/config.ini" Config1 DPI_LEVEL 1

# --- in Chinese: K4 gets the first built-in macro (code 31) ---
click_main 17
check "the Chinese button switches the language" wait_for ini_is "$work/home/config.ini" Init VER_SEL 0
main_layout="$work/home/skins/INI_CN/skin_main.ini"
click_main 29
check "K4's menu opens" wait_for menu_open
locate_menu
read -r rx ry < <(menu_row 10)
xdotool mousemove "$rx" "$ry"
built_in_shown() { [ -n "$(popup_sized 200 $((8 * row_height + 1)))" ]; }
check "the last row opens the built-in macros" wait_for built_in_shown
read -r _ bx by bw _ < <(popup_sized 200 $((8 * row_height + 1)))
xdotool mousemove $((M_X + M_WIDTH - 5)) "$ry" sleep 0.1 mousemove $((bx + bw / 2)) "$ry" sleep 0.1
xdotool mousemove $((bx + bw / 2)) $((by + row_height / 2)) sleep 0.2 click 1
check "choosing one closes both menus" wait_for menu_closed
reports="$(features "$trace" | wc -l)"
click_main 3
check "Apply sends fourteen more reports" wait_for has_features "$trace" $((reports + 14))
check "K4 (button 4) is the host's now" \
    grep -q '^07 10 04 00 ' <<<"$(features "$trace" | tail -n 14)"
check "Config1 keeps K4 31" ini_is "$work/home/config.ini" Config1 K4 31

kill -TERM "$pid"
wait "$pid"
check "the program ends as asked" test $? -eq 0

# --- the choices survive a restart ---
trace2="$work/trace2.log"
"$app" --home "$work/home" --virtual-mouse --trace "$trace2" 2>>"$work/err" &
pid=$!
pids+=("$pid")
check "the window starts again" wait_for window_shown
if ! window_shown; then
    echo "--- windows on the display ---"
    for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        echo "$w '$(xdotool getwindowname "$w" 2>/dev/null)'"
    done
    echo "--- what the program said ---"
    cat "$work/err"
fi
check "and applies" wait_for has_features "$trace2" 14
started="$(features "$trace2" | head -n 14)"
check "with K3 and K4 the host's, K0 right click and K1 left click" \
    test "$(grep -c -e '^07 10 05 00 ' -e '^07 10 04 00 ' -e '^07 10 01 02 ' -e '^07 10 02 01 ' \
        <<<"$started")" -eq 4
kill -TERM "$pid"
wait "$pid"
if [ "$failed" -gt 0 ]; then
    echo "--- program's error output ---"
    cat "$work/err"
fi
e2e_finish
