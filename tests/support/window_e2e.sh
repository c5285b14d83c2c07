# What the window's end-to-end scripts share, on top of e2e.sh: a skinned program folder, the
# window and its message boxes found by title, and the tray icon clicked.
# The script sets `pictures` and `layouts` (the built skin) before calling make_home.

make_home() {  # folder: the shipped files with the built skin
    fresh_home "$1"
    cp -r "$pictures/." "$1/skins/"
    cp -r "$layouts/." "$1/skins/"
}

title='ZQ-K770 GAMING MOUSE'
window_shown() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
window_hidden() { ! window_shown; }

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
