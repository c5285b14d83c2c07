#!/usr/bin/env bash
# Profiles through the file dialogs, end to end on a virtual X server: profile 1 exported
# with Export (a bare name gets ".ini"), profile 3 picked, the file imported into it with
# Import in Chinese, Apply; then what config.ini holds and what the mouse got. A file with
# no profile in it is refused with a message box, nothing changed.
# Usage (under xvfb-run): profile_dialogs_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
set -u
app="$1"
shipped="$2"
pictures="$3"
layouts="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/skin-areas.sh"
source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

# Qt's own dialog, whatever the desktop would offer.
export QT_QPA_PLATFORMTHEME=

home="$work/home"
make_home "$home"
trace="$work/trace.log"
"$app" --home "$home" --virtual-mouse --trace "$trace" 2>"$work/err" &
pids+=("$!")
check "the window shows" wait_for window_shown
window_shown || sed "s/^/  its stderr: /" "$work/err"
check "start-up applies profile 1" wait_for has_features "$trace" 14
locate_window

main_layout="$home/skins/INI_EN/skin_main_en.ini"
shown_named() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Types a path into the open dialog `name` and presses Return (again, should the file name
# completion have taken the first one); true once the dialog is gone.
answer_dialog() {  # dialog title, path
    local dialog
    wait_for shown_named "$1" || return 1
    dialog="$(xdotool search --onlyvisible --name "^$1\$" | head -1)"
    xdotool windowfocus --sync "$dialog" type --delay 2 "$2"
    xdotool key Return
    for _ in 1 2; do
        sleep 0.5
        shown_named "$1" || return 0
        xdotool windowfocus --sync "$dialog" key Return
    done
    ! shown_named "$1"
}

# --- export profile 1 ---
click_main 15
check "Export opens its dialog, and the typed path is taken" answer_dialog "Export profile" \
    "$work/exported"
check "a bare name gets .ini" wait_for test -s "$work/exported.ini"
check "the file holds only the profile's section" \
    test "$(grep '^\[' "$work/exported.ini" 2>/dev/null | tr -d '\r')" = "[Config7]"
for key in K3 K4 DPI_SET1 LED_STATUS USB_SPEED; do
    check "it holds profile 1's $key" \
        test "$(ini_value "$work/exported.ini" Config7 $key)" = "$(ini_value "$home/config.ini" Config1 $key)"
done

# --- into profile 3, in Chinese ---
click_main 6
click_main 17
main_layout="$home/skins/INI_CN/skin_main.ini"
sent="$(features "$trace" | wc -l)"
config="$(cat "$home/config.ini")"

# A file with no profile in it: refused and told, nothing changed.
cp "$home/config.ini" "$work/not-a-profile.ini"
click_main 14
check "Import opens its dialog in Chinese" answer_dialog "导入配置" "$work/not-a-profile.ini"
check "a file without a profile is told" wait_for shown_named TRQ_GMouse
box="$(xdotool search --onlyvisible --name '^TRQ_GMouse$' | head -1)"
[ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
check "and the box closes on Return" wait_for test -z "$(xdotool search --onlyvisible --name '^TRQ_GMouse$')"

click_main 14
check "the exported file is taken" answer_dialog "导入配置" "$work/exported.ini"
sleep 0.3
check "import writes nothing" test "$(cat "$home/config.ini")" = "$config"
check "and sends nothing" test "$(features "$trace" | wc -l)" -eq "$sent"
click_main 3
check "Apply sends the imported settings" wait_for has_features "$trace" $((sent + 14))
for key in K3 K4 DPI_SET1 LED_STATUS; do
    check "profile 3 now holds the exported $key" \
        test "$(ini_value "$home/config.ini" Config3 $key)" = "$(ini_value "$work/exported.ini" Config7 $key)"
done
check "profile 3 stays the current one" ini_is "$home/config.ini" Init CurConfig 3
check "nothing was said on stderr" test ! -s "$work/err"

e2e_finish
