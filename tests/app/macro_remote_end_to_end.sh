#!/usr/bin/env bash
# The Advanced page and trq-gmouse-ctl import-macros at once, on a virtual X server: the
# window shows 12 macros, the fourth selected; the tool imports a set with a new macro in
# front. Delete then deletes the macro the user selected, now fifth, not the one that took
# its place. A recording under way when the tool imports again ends: the keyboard goes back
# to the other programs, and the imported macro keeps its steps.
# Usage (under xvfb-run): macro_remote_end_to_end.sh TRQ_GMOUSE TRQ_GMOUSE_CTL SHIPPED PICTURES LAYOUTS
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
advanced_layout="$work/home/skins/INI_EN/skin_advance_en.ini"

# A macro file value: the ASCII name, played once, A pressed and released 30 ms apart.
macro_value() {  # name
    local name="$1" i fields=()
    for ((i = 0; i < 20; i++)); do
        if [ "$i" -lt "${#name}" ]; then
            fields+=("$(printf '%d' "'${name:i:1}")" 0)
        else
            fields+=(0 0)
        fi
    done
    fields+=(0 1 0 2 65 1 30 0 65 2 30 0)
    while [ "${#fields[@]}" -lt 1064 ]; do fields+=(0); done
    printf '%03d' "${fields[@]}"
}
macro_file() {  # file, names...
    local file="$1" i=0 name
    shift
    {
        printf '[Macros]\r\nmacroNum=%d\r\n' $#
        for name in "$@"; do
            printf '%d=%s\r\n' "$i" "$(macro_value "$name")"
            i=$((i + 1))
        done
    } >"$file"
}
# The running window's macros, as the tool lists them: "index name steps" lines.
listed() {
    "$ctl" --home "$work/home" macros |
        sed -n 's/^Macro \([0-9]*\): \(.*\) (plays once, \([0-9]*\) steps*)$/\1 \2 \3/p'
}
has_macro() { listed | grep -q " $1 "; }

# --- the other X client: it has the input focus and prints every key it gets ---
xev -name other-client -geometry 120x80+880+660 >"$work/xev.log" &
pids+=("$!")
wait_for xdotool search --name other-client >/dev/null
other="$(xdotool search --name other-client | head -1)"

make_home "$work/home"
macro_file "$work/home/Macro_EN.dat" m01 m02 m03 m04 m05 m06 m07 m08 m09 m10 m11 m12
macro_file "$work/front.dat" fresh m01 m02 m03 m04 m05 m06 m07 m08 m09 m10 m11
trace="$work/trace.log"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "the window shows" wait_for window_shown
check "and applies at start" wait_for has_features "$trace" 14
locate_window
check "it holds the 12 macros" test "$(listed | wc -l)" -eq 12

# --- the fourth macro selected on the page, then the tool's import ---
click_item "$main_layout" 10
read -r lx ly _ < <(skin_area "$advanced_layout" MACRODISPLAY 1)
# The list shows the last macro, scrolled: Home goes to the first, whatever the click took.
xdotool mousemove $((X + lx + 20)) $((Y + ly + 6)) click 1
sleep 0.2
xdotool key --delay 50 Home Down Down Down
sleep 0.3
"$ctl" --home "$work/home" import-macros "$work/front.dat" >"$work/out" 2>"$work/ctl-err"
check "the tool's import goes through the window" test $? -eq 0
check "the window holds the imported set" wait_for has_macro fresh
sleep 0.5
click_item "$advanced_layout" 3  # Delete
check "Delete deletes the macro the user selected (m04)" wait_for test -z "$(listed | grep ' m04 ')"
listed >"$work/after-delete"
check "not the one that took its place (m03)" has_macro m03
check "and only that one" test "$(listed | wc -l)" -eq 11

# --- a recording, and the tool's import while it runs ---
click_item "$advanced_layout" 4  # Record
xdotool windowfocus "$other" 2>/dev/null
heard="$(presses)"
xdotool key --delay 40 b c
sleep 0.3
check "while recording no other program hears the keys" test "$(presses)" -eq "$heard"
"$ctl" --home "$work/home" import-macros "$work/front.dat" >"$work/out" 2>>"$work/ctl-err"
check "the tool's import during a recording goes through" test $? -eq 0
sleep 0.5
xdotool windowfocus "$other" 2>/dev/null
xdotool key --delay 40 d e
check "the import ended the recording: the keyboard is the other programs' again" \
    wait_for test "$(presses)" -ge $((heard + 2))
check "the imported macros keep their steps" \
    test "$(listed | awk '$3 != 2' | wc -l)" -eq 0
check "all of them" test "$(listed | wc -l)" -eq 12

kill -TERM "$pid"
wait "$pid"
check "the program ends as asked" test $? -eq 0
if [ "$failed" -gt 0 ]; then
    echo "--- the macros after Delete ---"
    cat "$work/after-delete"
    echo "--- error output ---"
    cat "$work/err" "$work/ctl-err" 2>/dev/null
fi
e2e_finish
