#!/usr/bin/env bash
# trq-gmouse under a real window manager (openbox) on a 1024 x 600 virtual screen, first
# with an XEmbed tray (trayer), then with a D-Bus tray (lxqt-panel's StatusNotifierItem
# host) on a private session bus, driven with xdotool and gdbus and checked with xprop:
# placement on a screen smaller than the window (also at scale 2), a quick click that must
# not start a window move, a drag, and the window brought back normal, on top and focused
# after minimise, a restore from the taskbar and a hide, by every kind of show request (tray
# double click, second copy, StatusNotifierItem activation, the D-Bus menu's Show Window
# after a language switch), and Exit Driver from that menu.
# Usage: wm_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
set -u

if [ "${1:-}" != "--inside" ]; then
    missing=()
    for tool in xvfb-run xauth dbus-run-session gdbus openbox lxqt-panel trayer xdotool xprop xlogo; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "SKIPPED: not installed: ${missing[*]} (scripts/install-deps installs them)"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1024x600x24 -noreset" dbus-run-session -- bash "$0" --inside "$@"
fi
shift
app="$1"
shipped="$2"
pictures="$3"
layouts="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/skin-areas.sh"
source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

home="$work/home"
make_home "$home"
main_layout="$home/skins/INI_EN/skin_main_en.ini"

openbox --sm-disable >/dev/null 2>&1 &
pids+=("$!")
sleep 0.5

# --- what the window manager says of the window ---
start_app() {  # [environment assignments...]: starts the program and waits for its window
    env "$@" "$app" --home "$home" --virtual-mouse 2>>"$work/err" &
    pid=$!
    pids+=("$pid")
    wait_for window_found && WID="$(xdotool search --onlyvisible --name "$title" | head -1)"
}
window_found() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
wm_state() { xprop -id "$WID" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
iconic() { [ "$(wm_state)" = Iconic ]; }
hidden() { local s; s="$(wm_state)"; [ -z "$s" ] || [ "$s" = Withdrawn ]; }
normal() { [ "$(wm_state)" = Normal ] && ! xprop -id "$WID" _NET_WM_STATE | grep -q HIDDEN; }
focused() {
    [ "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')" = "$(printf '0x%x' "$WID")" ]
}
# Normal, focused and above window $1 in the window manager's stacking order.
in_front_of() {
    local order
    order="$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g')"
    normal && focused && [ "$(echo "$order" | tr ' ' '\n' | grep -n "^$(printf '0x%x' "$WID")$" |
        cut -d: -f1)" -gt "$(echo "$order" | tr ' ' '\n' | grep -n "^$(printf '0x%x' "$1")$" |
        cut -d: -f1)" ]
}
shown_in_front() { normal && focused; }
locate() { eval "$(xdotool getwindowgeometry --shell "$WID")"; }
read_work_area() {  # work_x work_y work_w work_h: the screen less the panels and trays
    read -r _ _ work_x work_y work_w work_h _ < <(xprop -root _NET_WORKAREA | tr -d ',')
}

click_located() {  # main item: where the window is now (a window manager may move it)
    locate
    click_main "$1"
}
# Minimise with the skin's "-", restore as a taskbar does (_NET_ACTIVE_WINDOW), then hide
# with item $1 (13 the close button, 2 Cancel).
minimise_restore_hide() {
    click_located 12
    check "the skin's minimise button iconifies the window" wait_for iconic
    xdotool windowactivate "$WID" 2>/dev/null
    check "a restore from the taskbar shows it again" wait_for normal
    click_located "$1"
    check "item $1 hides it" wait_for hidden
}

# ======== XEmbed tray ========
trayer --edge top --align right --widthtype pixel --width 120 --height 28 &
trayer_pid=$!
pids+=("$trayer_pid")
sleep 1
read_work_area
check "the window shows" start_app
locate
check "too tall for 1024 x 600: its top row starts at the work area's top" test "$Y" -eq "$work_y"
check "and it is centred across" test "$X" -eq $((work_x + (work_w - WIDTH) / 2))

# --- a quick click on no item starts no move; a drag moves ---
free_x=150 free_y=30  # the strip left of the tabs: no item
start_x=$X start_y=$Y
xdotool mousemove $((X + free_x)) $((Y + free_y)) mousedown 1 mouseup 1
sleep 0.3
xdotool mousemove_relative 120 80
sleep 0.4
locate
check "a quick click on no item leaves the window where it was" \
    test "$X,$Y" = "$start_x,$start_y"
xdotool mousemove $((X + free_x)) $((Y + free_y)) mousedown 1
sleep 0.2
xdotool mousemove_relative 10 5
sleep 0.2
xdotool mousemove_relative 50 35
sleep 0.2
xdotool mouseup 1
sleep 0.4
locate
# The window manager takes over at the first motion: the window follows the rest of it.
check "a drag moves the window with the pointer" \
    test $((X - start_x)) -ge 50 -a $((X - start_x)) -le 60 \
    -a $((Y - start_y)) -ge 35 -a $((Y - start_y)) -le 40
moved_x=$X moved_y=$Y
xdotool mousemove_relative 100 50
sleep 0.4
locate
check "and the move ends with the release" test "$X,$Y" = "$moved_x,$moved_y"

# --- hidden after a restore from the taskbar, back by the tray icon ---
click_located 12
check "minimised with the skin's minimise button" wait_for iconic
check "a double click on the tray icon" click_tray_icon "--repeat 2 --delay 80 1"
check "shows it normal and focused" wait_for shown_in_front
minimise_restore_hide 13
check "a single click on an XEmbed tray icon" click_tray_icon 1
sleep 0.8
check "does not show the window (that takes a double click there)" hidden
check "a double click on the tray icon" click_tray_icon "--repeat 2 --delay 80 1"
check "shows it normal and focused" wait_for shown_in_front

# --- hidden with Cancel, back by a second copy, in front of another window ---
minimise_restore_hide 2
xlogo -geometry "${work_w}x${work_h}+${work_x}+${work_y}" &
logo_pid=$!
pids+=("$logo_pid")
logo_found() { xdotool search --onlyvisible --class xlogo >/dev/null 2>&1; }
wait_for logo_found
logo="$(xdotool search --onlyvisible --class xlogo | head -1)"
timeout 20 "$app" --home "$home" --virtual-mouse 2>>"$work/err"
check "a second copy ends with 0" test $? -eq 0
check "and shows the window normal, focused and on top of the other window" \
    wait_for in_front_of "$logo"
kill "$logo_pid"

kill -TERM "$pid"
wait "$pid"

# --- scale 2: twice the window on the same small screen ---
check "at scale 2 the window shows" start_app QT_SCALE_FACTOR=2
locate
read -r cx cy < <(skin_centre "$main_layout" BUTTONPOS 13)
check "with its close button on the work area" \
    test $((X + 2 * cx)) -ge "$work_x" -a $((X + 2 * cx)) -lt $((work_x + work_w)) \
    -a $((Y + 2 * cy)) -ge "$work_y" -a $((Y + 2 * cy)) -lt $((work_y + work_h))
kill -TERM "$pid"
wait "$pid"
kill "$trayer_pid"

# ======== D-Bus (StatusNotifierItem) tray ========
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/lxqt"
printf '[General]\npanels=panel1\n\n[panel1]\nplugins=statusnotifier\n\n[statusnotifier]\ntype=statusnotifier\n' \
    >"$XDG_CONFIG_HOME/lxqt/panel.conf"
lxqt-panel >"$work/panel.log" 2>&1 &
pids+=("$!")
watcher() {  # property of the StatusNotifierWatcher
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}
host_up() { watcher IsStatusNotifierHostRegistered | grep -q true; }
check "lxqt-panel hosts StatusNotifierItems" wait_for host_up
check "the window shows" start_app
item_listed() { watcher RegisteredStatusNotifierItems | grep -q "'"; }
check "its icon is registered as a StatusNotifierItem" wait_for item_listed
item="$(watcher RegisteredStatusNotifierItems | grep -o "'[^']*'" | head -1 | tr -d "'")"
service="${item%%/*}"
item_path="/${item#*/}"
[ "$item_path" = "/$service" ] && item_path=/StatusNotifierItem
menu_path="$(gdbus call --session --dest "$service" --object-path "$item_path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu |
    grep -o "'/[^']*'" | tr -d "'")"
menu_layout() {
    gdbus call --session --dest "$service" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'
}
entry_id() {  # label (its start): the id the host clicks
    menu_layout | grep -o "<([0-9]*, {[^}]*}" | grep "'label': <'$1" | sed 's/<(\([0-9]*\),.*/\1/' |
        head -1
}
# As a host does: the layout once, then clicks by id.
show_id="$(entry_id 'Show Window')"
exit_id="$(entry_id 'Exit Driver')"
check "the D-Bus menu offers Show Window and Exit Driver" test -n "$show_id" -a -n "$exit_id"
click_entry() {
    gdbus call --session --dest "$service" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.Event -- "$1" clicked '<int32 0>' 0 >/dev/null
}

click_located 13
check "the close button hides the window" wait_for hidden
gdbus call --session --dest "$service" --object-path "$item_path" \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
check "one activation of the StatusNotifierItem shows it normal and focused" \
    wait_for shown_in_front

click_located 17
check "the Chinese button switches the language" wait_for ini_is "$home/config.ini" Init VER_SEL 0
main_layout="$home/skins/INI_CN/skin_main.ini"
check "the menu keeps its entries, now in Chinese" \
    test "$(entry_id '显示窗口')" = "$show_id" -a "$(entry_id '关闭驱动')" = "$exit_id"
minimise_restore_hide 13
click_entry "$show_id"
check "Show Window, clicked by the id fetched before the switch, shows it normal and focused" \
    wait_for shown_in_front
click_entry "$exit_id"
check "Exit Driver, clicked by its old id, ends the program" wait_for ended "$pid"
wait "$pid"
check "with exit code 0" test $? -eq 0

if [ "$failed" -gt 0 ]; then
    echo "--- program's error output ---"
    cat "$work/err"
fi
e2e_finish
