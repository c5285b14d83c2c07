#!/usr/bin/env bash
# trq-gmouse end to end on a virtual X server, with the virtual mouse, driven with xdotool at
# the areas the layout files give: start-up apply, a profile pick and Apply (checked byte
# for byte against trq-gmouse-ctl), an edit and Save, the page tabs, Escape and Enter, the
# language switch, hiding and bringing the window back by the tray icon and by a second copy,
# Exit Driver from the tray menu (with trayer as the tray host), unplugging through the
# control pipe, the window refused while the tool drives the mouse, and hostile skin pictures.
# Usage (under xvfb-run): app_end_to_end.sh TRQ_GMOUSE TRQ_GMOUSE_CTL SHIPPED PICTURES LAYOUTS
set -u
app="$1"
ctl="$2"
shipped="$3"
pictures="$4"
layouts="$5"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/skin-areas.sh"

source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

main_layout="$work/home/skins/INI_EN/skin_main_en.ini"
page_is() { [ "$(page_shown)" = "$1" ]; }

start_trayer "hiding and the tray menu are not tried"

# --- start-up ---
make_home "$work/home"
trace="$work/trace.log"
pipe="$work/mouse.pipe"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" --control "$pipe" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "the window shows" wait_for window_shown
check "start-up applies the current profile" wait_for has_features "$trace" 14
check "start-up records the current profile" ini_is "$work/home/config.ini" Init CurConfig 1
locate_window
sleep 0.5

# --- a profile pick, then Apply: the reports of profile 2, byte for byte ---
click_main 5
check "picking a profile sends nothing" test "$(features "$trace" | wc -l)" -eq 14
check "picking a profile writes nothing" ini_is "$work/home/config.ini" Init CurConfig 1
click_main 3
check "Apply sends fourteen reports" wait_for has_features "$trace" 28
make_home "$work/reference"
XDG_RUNTIME_DIR="$work/reference" "$ctl" --home "$work/reference" --virtual-mouse \
    --trace "$work/reference.log" apply --profile 2 >/dev/null
check "they are the reports trq-gmouse-ctl sends for profile 2" \
    test "$(features "$trace" | sed -n '15,28p')" = "$(features "$work/reference.log")"
check "Apply makes profile 2 current" ini_is "$work/home/config.ini" Init CurConfig 2

# --- an edit, then Save ---
click_main 73  # level 0, seventh DPI value (index 7)
check "an edit is not saved by itself" test "$(ini_value "$work/home/config.ini" Config2 DPI_SET0)" != 7
click_main 0
check "Save writes the edit into profile 2" wait_for ini_is "$work/home/config.ini" Config2 DPI_SET0 7
check "Save sends nothing" test "$(features "$trace" | wc -l)" -eq 28

# --- the page tabs ---
check "the Main page shows" page_is main
click_main 10
check "the Advanced tab shows the Advanced page" page_is advanced
click_main 11
check "the Color tab shows the Color page" page_is color
click_main 9
check "the Main tab shows the Main page again" page_is main

# --- Escape and Enter ---
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool key Escape Return KP_Enter
sleep 0.3
check "Escape and Enter leave the window shown" window_shown
check "and the program running" kill -0 "$pid"

# --- the language switch ---
click_main 17
check "the Chinese button writes VER_SEL 0" wait_for ini_is "$work/home/config.ini" Init VER_SEL 0
main_layout="$work/home/skins/INI_CN/skin_main.ini"
check "the window stays on its page" page_is main

if [ "$have_tray" -eq 1 ]; then
    # --- hidden in the tray, brought back by a second copy ---
    click_main 13
    check "the close button hides the window" wait_for window_hidden
    check "the program keeps running" kill -0 "$pid"
    click_tray_icon "--repeat 2 --delay 80 1"
    check "a double click on the tray icon shows it again" wait_for window_shown
    locate_window
    click_main 13
    check "the close button hides it again" wait_for window_hidden
    before="$(md5sum <"$work/home/config.ini")"
    reports="$(features "$trace" | wc -l)"
    timeout 20 "$app" --home "$work/home" --virtual-mouse 2>"$work/second-err"
    check "a second copy ends at once with 0" test $? -eq 0
    check "and brings the window back" wait_for window_shown
    check "the second copy wrote no file" test "$(md5sum <"$work/home/config.ini")" = "$before"
    check "the second copy sent nothing" test "$(features "$trace" | wc -l)" -eq "$reports"

    # --- Exit Driver from the (Chinese) tray menu ---
    check "a right click on the tray icon" click_tray_icon 3
    sleep 0.8
    check "opens the tray menu" click_menu_entry 2
    check "Exit Driver ends the program" wait_for ended "$pid"
    wait "$pid"
    check "with exit code 0" test $? -eq 0
    check "the exit sequence sends CMD_CLOSE last" \
        test "$(features "$trace" | tail -n1 | cut -c1-11)" = "07 20 00 00"
    check "the control pipe is removed" test ! -e "$pipe"
else
    kill -TERM "$pid"
    wait "$pid"
fi

# --- unplugging the mouse ends the program ---
trace2="$work/trace2.log"
"$app" --home "$work/home" --virtual-mouse --trace "$trace2" --control "$pipe" 2>>"$work/err" &
pid=$!
pids+=("$pid")
check "the window starts again" wait_for window_shown
check "and applies" wait_for has_features "$trace2" 14
echo "frobnicate now" >"$pipe"
check "a refused control line is told on stderr, as the tool tells it" \
    wait_for grep -q "^trq-gmouse: control: unknown control command 'frobnicate'" "$work/err"
echo "unplug" >"$pipe"
check "unplugging the mouse ends the program" wait_for ended "$pid"
wait "$pid"
check "with exit code 0" test $? -eq 0
check "the window is gone" window_hidden

# --- the window is refused while trq-gmouse-ctl drives the mouse ---
"$ctl" --home "$work/home" --virtual-mouse run 2>/dev/null &
ctl_pid=$!
pids+=("$ctl_pid")
sleep 0.5
"$app" --home "$work/home" --virtual-mouse 2>"$work/refused" &
pid=$!
pids+=("$pid")
box_shown() { xdotool search --onlyvisible --name '^TRQ_GMouse$' >/dev/null 2>&1; }
check "the window program says why it cannot start" wait_for box_shown
box="$(xdotool search --onlyvisible --name '^TRQ_GMouse$' | head -1)"
xdotool windowfocus --sync "$box" key Return 2>/dev/null
check "and ends once the message is closed" wait_for ended "$pid"
wait "$pid"
check "with exit code 1" test $? -eq 1
check "naming the tool that runs" grep -q 'start: trq-gmouse-ctl is already running' "$work/refused"
check "no window was shown" window_hidden
kill -TERM "$ctl_pid"
wait "$ctl_pid"

# --- hostile skin pictures: a message each, never a hang or a huge allocation ---
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
close_box() {
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^TRQ_GMouse$' | head -1)" \
        key Return 2>/dev/null
}
for attack in pipe header; do
    make_home "$work/hostile"
    rm -f "$work/hostile/skins/main_mask.jpg"
    if [ "$attack" = pipe ]; then
        mkfifo "$work/hostile/skins/main_mask.jpg"
    else
        # A tiny JPEG whose frame header claims 65000 x 65000 pixels (16.9 GB decoded).
        cp "$pictures/menu_mask.jpg" "$work/hostile/skins/main_mask.jpg"
        sof="$(LC_ALL=C grep -obUaP '\xff\xc0' "$work/hostile/skins/main_mask.jpg" | head -1 | cut -d: -f1)"
        printf '\xfd\xe8\xfd\xe8' |
            dd of="$work/hostile/skins/main_mask.jpg" bs=1 seek=$((sof + 5)) conv=notrunc 2>/dev/null
    fi
    "$app" --home "$work/hostile" --virtual-mouse 2>>"$work/err" &
    pid=$!
    pids+=("$pid")
    check "a mask that is a $attack is told of" wait_for box_shown
    check "costing no memory to speak of" test "$(peak_kb "$pid")" -lt 400000
    close_box
    check "and ends the program once the message is closed" wait_for ended "$pid"
    wait "$pid"
    check "with a failure's exit code" test $? -ne 0
    check "no window was shown" window_hidden
done

make_home "$work/hostile"
rm -f "$work/hostile/skins/main_normal.jpg"
mkfifo "$work/hostile/skins/main_normal.jpg"
"$app" --home "$work/hostile" --virtual-mouse --control "$work/hostile.pipe" 2>>"$work/err" &
pid=$!
pids+=("$pid")
check "with a page picture that is a pipe the window shows" wait_for window_shown
check "and tells of the picture" wait_for box_shown
close_box
sleep 0.5
check "and keeps running once the message is closed" kill -0 "$pid"
check "without telling it again" test -z "$(xdotool search --onlyvisible --name '^TRQ_GMouse$')"
echo "unplug" >"$work/hostile.pipe"
check "and ends as usual" wait_for ended "$pid"

if [ "$failed" -gt 0 ]; then
    echo "--- program's error output ---"
    cat "$work/err"
fi
e2e_finish
