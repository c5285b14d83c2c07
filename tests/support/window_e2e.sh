# What the window's end-to-end scripts share, on top of e2e.sh: a skinned program folder, the
# window, its pop-ups and the page it shows found, its items and the tray icon clicked.
# The script sets `pictures` and `layouts` (the built skin) before calling make_home, and
# `main_layout` (the main layout file of the language in use) before calling click_main.

make_home() {  # folder: the shipped files with the built skin
    fresh_home "$1"
    cp -r "$pictures/." "$1/skins/"
    cp -r "$layouts/." "$1/skins/"
}

title='ZQ-K770 GAMING MOUSE'
window_shown() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
window_hidden() { ! window_shown; }

# The main window's place and size on the screen (X, Y, WIDTH, HEIGHT) and its id (WID).
locate_window() {
    WID="$(xdotool search --onlyvisible --name "$title" | head -1)"
    eval "$(xdotool getwindowgeometry --shell "$WID")"
}

click_item() {  # layout file, item: a click at the item's centre, in the window at X, Y
    local cx cy
    read -r cx cy < <(skin_centre "$1" BUTTONPOS "$2")
    xdotool mousemove $((X + cx)) $((Y + cy)) click 1
    sleep 0.4
}
click_main() { click_item "$main_layout" "$1"; }  # item of the main layout

# Which page the window shows: the page whose normal picture the screen is closest to.
page_shown() {
    local best="" best_score="" page score
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"
    for page in main:main_normal advanced:advanced_normal color:color_normal_pink; do
        score="$(compare -metric RMSE "$work/shot.png" "$work/home/skins/${page#*:}.jpg" null: 2>&1 |
            cut -d' ' -f1)"
        if [ -z "$best" ] || awk -v a="$score" -v b="$best_score" 'BEGIN { exit !(a < b) }'; then
            best="${page%%:*}"
            best_score="$score"
        fi
    done
    echo "$best"
}

# The program's visible windows other than the main one (WID), as "id x y width height" lines.
popups() {
    local w
    for w in $(xdotool search --onlyvisible --class trq-gmouse 2>/dev/null); do
        [ "$w" = "${WID:-}" ] && continue
        eval "$(xdotool getwindowgeometry --shell --prefix P_ "$w")"
        echo "$w $P_X $P_Y $P_WIDTH $P_HEIGHT"
    done
}
menu_open() { xdotool search --onlyvisible --name '^MainMenuDlg$' >/dev/null 2>&1; }

# The key presses an xev client has logged in $work/xev.log.
presses() { grep -c '^KeyPress event' "$work/xev.log"; }

# trayer as the tray host, when it is installed: have_tray is then 1, else 0 and the script
# is told what is not tried.
start_trayer() {  # [what is not tried without one]
    have_tray=0
    if command -v trayer >/dev/null; then
        trayer --edge top --align right --widthtype pixel --width 120 --height 28 &
        pids+=("$!")
        have_tray=1
        sleep 1
    elif [ -n "${1:-}" ]; then
        echo "no trayer: $1"
    fi
}

# The tray icon: the program's small window inside the tray host.
click_tray_icon() {  # xdotool click arguments, e.g. 3 or "--repeat 2 1"
    local w
    for w in $(xdotool search --onlyvisible --class trq-gmouse); do
        eval "$(xdotool getwindowgeometry --shell --prefix T_ "$w")"
        if [ "$T_WIDTH" -lt 64 ] && [ "$T_HEIGHT" -lt 64 ]; then
            # shellcheck disable=SC2086
            xdotool mousemove $((T_X + T_WIDTH / 2)) $((T_Y + T_HEIGHT / 2)) click $1
            return 0
        fi
    done
    return 1
}

# Clicks entry N (1-based) of the open two-entry tray menu (entries are 20 pixels high); the
# script keeps its main window's id in WID.
click_menu_entry() {
    local w
    for w in $(xdotool search --onlyvisible --class trq-gmouse); do
        [ "$w" = "${WID:-}" ] && continue
        eval "$(xdotool getwindowgeometry --shell --prefix M_ "$w")"
        if [ "$M_HEIGHT" -ge 40 ] && [ "$M_HEIGHT" -lt 100 ]; then
            xdotool mousemove $((M_X + M_WIDTH / 2)) \
                $((M_Y + (M_HEIGHT - 40) / 2 + 20 * ($1 - 1) + 10)) click 1
            return 0
        fi
    done
    return 1
}
