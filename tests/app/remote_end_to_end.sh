#!/usr/bin/env bash
# trq-gmouse-ctl with the window running (virtual mouse, trace, under a virtual X server):
# apply --profile 2, import-profile and set are carried out by the window, which shows the
# change at once (its picture then is that of a window started on the changed files), and the
# window's own Apply keeps what the tool changed; a bad request changes nothing; with another
# profile shown and edited, set changes the profile on the mouse and leaves the window's
# unsaved edit unsaved and unsent, both marked in the window; show-window;
# and without XDG_RUNTIME_DIR the tool still reaches the window instead of running beside it.
# Usage (under xvfb-run): remote_end_to_end.sh TRQ_GMOUSE TRQ_GMOUSE_CTL SHIPPED PICTURES LAYOUTS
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
# The window's picture, with the pointer away from it (no hover).
shot() {
    xdotool mousemove 1020 760
    sleep 0.5
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }
differs() { ! same_picture "$@"; }
start_window() {  # trace file
    "$app" --home "$work/home" --virtual-mouse --trace "$1" 2>>"$work/err" &
    pid=$!
    pids+=("$pid")
    check "the window shows" wait_for window_shown
    check "and applies at start" wait_for has_features "$1" 14
    locate_window
}
stop_window() {
    kill -TERM "$pid"
    check "the window ends when told" wait_for ended "$pid"
    wait "$pid"
}

start_trayer

make_home "$work/home"
trace="$work/trace.log"
start_window "$trace"
shot "$work/profile1.png"

# --- apply --profile 2 through the window: its reports, byte for byte ---
"$ctl" --home "$work/home" apply --profile 2 >"$work/out" 2>"$work/ctl-err"
check "apply --profile 2 goes through the window (no mouse of its own needed)" test $? -eq 0
check "and confirms it" grep -qF 'profile 2 applied to virtual:' "$work/out"
check "the window sent fourteen reports more" test "$(features "$trace" | wc -l)" -eq 28
make_home "$work/reference"
XDG_RUNTIME_DIR="$work/reference" "$ctl" --home "$work/reference" --virtual-mouse \
    --trace "$work/reference.log" apply --profile 2 >/dev/null
check "they are the reports of profile 2" \
    test "$(features "$trace" | sed -n '15,28p')" = "$(features "$work/reference.log")"
check "profile 2 became current" ini_is "$work/home/config.ini" Init CurConfig 2
shot "$work/profile2.png"
check "the window shows the change at once" differs "$work/profile1.png" "$work/profile2.png"

# --- import-profile and set through the window, kept by the window's own Apply ---
"$ctl" --home "$work/home" export-profile "$work/p.ini" >/dev/null
sed -e 's/^FIRE_TIME=.*/FIRE_TIME=99\r/' -e 's/^K4=.*/K4=28\r/' "$work/p.ini" >"$work/q.ini"
"$ctl" --home "$work/home" import-profile "$work/q.ini" >"$work/out" 2>"$work/ctl-err"
check "import-profile goes through the window" test $? -eq 0
check "and is saved into profile 2" ini_is "$work/home/config.ini" Config2 FIRE_TIME 99
check "the window shows it" grep -q '"slot":"K4","code":28' <("$ctl" show --json)
"$ctl" --home "$work/home" -q set K6 volume+ >"$work/out" 2>"$work/ctl-err"
check "set goes through the window" test $? -eq 0
check "quietly with -q" test ! -s "$work/out"
check "set applies at once (fourteen reports more)" test "$(features "$trace" | wc -l)" -eq 42
check "set is saved" ini_is "$work/home/config.ini" Config2 K6 24
before="$(md5sum <"$work/home/config.ini")"
"$ctl" --home "$work/home" set K6 teleport 2>"$work/ctl-err"
check "an unknown function exits 2" test $? -eq 2
check "naming it" grep -qF "no function is called 'teleport'" "$work/ctl-err"
"$ctl" --home "$work/home" set fire-interval 301 2>"$work/ctl-err"
check "a value out of range exits 2" test $? -eq 2
check "bad requests change no file" test "$(md5sum <"$work/home/config.ini")" = "$before"
check "and send nothing" test "$(features "$trace" | wc -l)" -eq 42
click_main 3  # Apply
check "the window's Apply sends its reports" wait_for has_features "$trace" 56
check "with the imported fire time (99 ms: 12 units)" \
    test "$(features "$trace" | sed -n '56p' | cut -c1-11)" = "07 12 00 0c"
check "and keeps the import" ini_is "$work/home/config.ini" Config2 FIRE_TIME 99
check "and the set" ini_is "$work/home/config.ini" Config2 K6 24

# --- set changes the profile on the mouse, not the one the window shows and edits ---
# The colour at the middle of an item's corner mark, in a shot of the window.
mark_colour() {  # shot, main item
    local x y w h
    read -r x y w h < <(skin_area "$main_layout" BUTTONPOS "$2")
    convert "$1" -format "%[fx:int(255*p{$((x + w - 7)),$((y + 7))}.r)] %[fx:int(255*p{$((x + w - 7)),$((y + 7))}.g)] %[fx:int(255*p{$((x + w - 7)),$((y + 7))}.b)]" info:
}
near() {  # "r g b" "r g b": within 40 on each channel
    local a b
    read -ra a <<<"$1"
    read -ra b <<<"$2"
    for i in 0 1 2; do [ $((a[i] - b[i])) -le 40 ] && [ $((b[i] - a[i])) -le 40 ] || return 1; done
}
not() { ! "$@"; }
applied_mark="0 230 118"
unsaved_mark="255 170 0"
click_main 7   # profile 4 shown; profile 2 stays on the mouse
click_main 69  # an edit of profile 4, not saved
profile4="$(grep -A23 '^\[Config4\]' "$work/home/config.ini")"
shot "$work/pending.png"
check "the window marks profile 2 as the one on the mouse" \
    near "$(mark_colour "$work/pending.png" 5)" "$applied_mark"
check "and not profile 4" not near "$(mark_colour "$work/pending.png" 7)" "$applied_mark"
check "and marks the edit not saved" near "$(mark_colour "$work/pending.png" 0)" "$unsaved_mark"
"$ctl" --home "$work/home" set K6 mute >"$work/out" 2>"$work/ctl-err"
check "set with another profile shown exits 0" test $? -eq 0
check "and names the profile on the mouse" \
    grep -qxF 'profile 2: K6 = Mute (saved and applied)' "$work/out"
check "the mouse gets profile 2 again (fourteen reports more)" wait_for has_features "$trace" 70
check "with the new K6" ini_is "$work/home/config.ini" Config2 K6 28
check "recorded as what the mouse runs" ini_is "$work/home/config.ini" Config6 K6 28
check "the mouse keeps profile 2" ini_is "$work/home/config.ini" Init CurConfig 2
check "the window's edit of profile 4 is neither saved" \
    test "$(grep -A23 '^\[Config4\]' "$work/home/config.ini")" = "$profile4"
# Volume + and Mute are both the program's own: the mouse is sent what it was sent before.
check "nor sent: the mouse got profile 2's reports again" \
    test "$(features "$trace" | sed -n '57,70p')" = "$(features "$trace" | sed -n '43,56p')"
"$ctl" --home "$work/home" show --json >"$work/out"
check "the window still shows profile 4 with its edit" \
    grep -q '"profile":4,"current":true,"applied":false' "$work/out"
shot "$work/after-set.png"
check "and still marks the edit not saved" \
    near "$(mark_colour "$work/after-set.png" 0)" "$unsaved_mark"
click_main 3  # Apply: now the user asks for profile 4
check "the window's Apply sends profile 4, its edit included" wait_for has_features "$trace" 84
check "and makes it the mouse's profile" ini_is "$work/home/config.ini" Init CurConfig 4
check "and keeps the edit" ini_is "$work/home/config.ini" Config4 DPI_SET0 3
click_main 5  # back to profile 2, applied, for the fresh start below to show the same
click_main 3
check "profile 2 is the mouse's again" wait_for has_features "$trace" 98
shot "$work/live.png"

# --- show-window (hidden to the tray first, where there is a tray), then a fresh start ---
if [ "$have_tray" = 1 ]; then
    click_main 13  # close: hides to the tray
    check "the close button hides the window" wait_for window_hidden
fi
"$ctl" show-window >"$work/out"
check "show-window exits 0" test $? -eq 0
check "and the window shows" wait_for window_shown
stop_window
"$ctl" show-window 2>"$work/ctl-err"
check "show-window with no copy running exits 1" test $? -eq 1
check "and says so" grep -qF 'no copy of TRQ_GMouse is running' "$work/ctl-err"
start_window "$work/trace2.log"
shot "$work/fresh.png"
# Above the bottom strip, whose buttons show which one was pressed last.
for f in live fresh; do convert "$work/$f.png" -crop "${WIDTH}x560+0+0" +repage "$work/$f-top.png"; done
check "the changes showed at once as a fresh start shows them" \
    same_picture "$work/live-top.png" "$work/fresh-top.png"
stop_window

# --- no XDG_RUNTIME_DIR (sudo, cron): the tool still reaches the window ---
unset XDG_RUNTIME_DIR
export TMPDIR="$work/tmp"
mkdir -m 700 "$TMPDIR"
start_window "$work/trace3.log"
check "the window's lock and socket are in the private fallback folder" \
    test -S "$TMPDIR/trq-gmouse-$(id -u)/CTRQ_GMouseApp"
"$ctl" --home "$work/home" apply --profile 3 >/dev/null 2>"$work/ctl-err"
check "apply goes through the window, not beside it" test $? -eq 0
check "the window sent it" test "$(features "$work/trace3.log" | wc -l)" -eq 28
stop_window

if [ "$failed" -gt 0 ]; then
    [ -n "${TRQ_KEEP_SHOTS:-}" ] && cp "$work"/*.png "$TRQ_KEEP_SHOTS/" 2>/dev/null
    echo "--- error output ---"
    cat "$work/err" "$work/ctl-err" 2>/dev/null
fi
e2e_finish
