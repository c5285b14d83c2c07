#!/usr/bin/env bash
# The installed copy: `cmake --install` into a scratch root (DESTDIR, prefix /usr, as the
# package does) gives the whole tree, an install into any other prefix writes nothing outside
# it (its sysconfdir too), and the installed programs find their shipped files
# from wherever the tree is, keep the user's files in the user's folder (seeded once, never
# overwritten) and never write the shared ones.
#   install_tree.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source_dir="$2"
shipped=/nonexistent  # e2e.sh's fresh_home is not used here
# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

root="$work/root"
prefix="$root/usr"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAILED: cmake --install"
    exit 1
fi
data="$prefix/share/trq-gmouse"

# The tree a package holds.
for f in bin/trq-gmouse bin/trq-gmouse-ctl \
    share/trq-gmouse/config.ini share/trq-gmouse/constMacro.dat \
    share/trq-gmouse/Macro_EN.dat share/trq-gmouse/Macro_CN.dat \
    share/trq-gmouse/skins/INI_EN/skin_main_en.ini share/trq-gmouse/skins/INI_CN/skin_main.ini \
    share/trq-gmouse/skins/INI_EN/defMacro.dat share/trq-gmouse/skins/INI_CN/defMacro.dat \
    share/trq-gmouse/skins/main_normal.jpg "share/trq-gmouse/skins/advanced menu_mask.jpg" \
    share/trq-gmouse/guide/README.html share/trq-gmouse/guide/docs/screenshots/main-en.png \
    share/applications/trq-gmouse.desktop \
    share/icons/hicolor/16x16/apps/trq-gmouse.png share/icons/hicolor/256x256/apps/trq-gmouse.png \
    share/man/man1/trq-gmouse.1 share/man/man1/trq-gmouse-ctl.1 \
    share/bash-completion/completions/trq-gmouse-ctl share/zsh/vendor-completions/_trq-gmouse-ctl \
    lib/udev/rules.d/70-trq-gmouse.rules; do
    check "installed: $f" test -s "$prefix/$f"
done
# Start on plug and at login (where the sources have them), naming the installed tool.
if [ -f "$source_dir/platform/linux/trq-gmouse.service.in" ]; then
    check "the user unit starts the installed tool" \
        grep -q '^ExecStart=/usr/bin/trq-gmouse-ctl ' "$prefix/lib/systemd/user/trq-gmouse.service"
    check "the autostart entry starts the installed tool" \
        grep -q '^Exec=/usr/bin/trq-gmouse-ctl ' \
        "$root/etc/xdg/autostart/trq-gmouse-autostart.desktop"
fi
# Any other prefix keeps it all, its sysconfdir included: nothing is written to the system's
# /etc by a trial install.
scratch="$work/prefix"
# What the last install wrote, as it lists it, lies below $1; else prints what does not.
all_below() {
    local outside
    outside="$(grep -v "^$1/" "$build/install_manifest.txt")"
    [ -z "$outside" ] || { echo "$outside"; return 1; }
}
if ! cmake --install "$build" --prefix "$scratch" >"$work/install-prefix.log" 2>&1; then
    cat "$work/install-prefix.log"
    echo "FAILED: cmake --install --prefix"
    exit 1
fi
check "nothing installed outside the prefix" all_below "$scratch"
if [ -f "$source_dir/platform/linux/trq-gmouse.service.in" ]; then
    check "the prefix's autostart entry starts its tool" \
        grep -q "^Exec=$scratch/bin/trq-gmouse-ctl " \
        "$scratch/etc/xdg/autostart/trq-gmouse-autostart.desktop"
fi
check "only /usr and /etc in the tree" \
    test -z "$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr ! -name etc)"
for b in trq-gmouse trq-gmouse-ctl; do check "$b is executable" test -x "$prefix/bin/$b"; done
check "no files of a run in the data folder" \
    test -z "$(find "$root" -name '.trq-*' -o -name '*.lock')"
if command -v desktop-file-validate >/dev/null; then
    check "the menu entry is valid" desktop-file-validate "$prefix/share/applications/trq-gmouse.desktop"
fi
check "the menu entry starts the installed window" \
    grep -qx 'Exec=trq-gmouse' "$prefix/share/applications/trq-gmouse.desktop"
# The PNG header's width and height (big-endian, bytes 16..23).
check "the icon is 256 pixels square" test "$(od -An -tx1 -j16 -N8 \
    "$prefix/share/icons/hicolor/256x256/apps/trq-gmouse.png" | tr -d ' \n')" = 0000010000000100
check "the tool's page holds its commands" grep -q '^\.SH COMMANDS' "$prefix/share/man/man1/trq-gmouse-ctl.1"
check "the guide shows the screenshots beside it" \
    grep -q 'docs/screenshots/main-en.png' "$data/guide/README.html"

# Root may write anything: the shared files are checked by their contents instead.
shared_sum() { find "$data" -type f -exec md5sum {} + | sort; }
chmod -R a-w "$root"
e2e_extra_cleanup() { chmod -R u+w "$root" 2>/dev/null; }
before="$(shared_sum)"

ctl() { "$prefix/bin/trq-gmouse-ctl" "$@" >>"$work/ctl.log" 2>&1; }
export HOME="$work/home"
mkdir -p "$HOME"
export XDG_CONFIG_HOME="$work/config"
user="$XDG_CONFIG_HOME/trq-gmouse"
same_as_shipped() { cmp -s "$data/$1" "$user/$1"; }

# First start: the user's folder is made, private, and holds copies of the shipped defaults.
check "first start" ctl --virtual-mouse status
for f in config.ini Macro_EN.dat Macro_CN.dat; do check "seeded $f" same_as_shipped "$f"; done
check "the user's folder is private" test "$(stat -c %a "$user")" = 700
check "only the user's files are copied" test ! -e "$user/skins" -a ! -e "$user/constMacro.dat"

# What the user changes stays the user's: an apply writes the user's config.ini.
check "apply profile 2" ctl --virtual-mouse apply --profile 2
check "the apply is in the user's config.ini" ini_is "$user/config.ini" Init CurConfig 2
check "the apply is not in the shared one" ini_is "$data/config.ini" Init CurConfig 1

# Later starts complete a half-seeded folder and overwrite nothing.
printf 'mine' >"$user/Macro_EN.dat"
rm "$user/Macro_CN.dat"
check "second start" ctl --virtual-mouse status
check "a user's file is kept" test "$(cat "$user/Macro_EN.dat")" = mine
check "a missing one is seeded" same_as_shipped Macro_CN.dat
check "the config is kept" ini_is "$user/config.ini" Init CurConfig 2

# XDG_CONFIG_HOME unset, empty or relative: ~/.config.
ctl_with_xdg() {  # value or "unset", then the tool's arguments
    local value="$1"
    shift
    if [ "$value" = unset ]; then
        (unset XDG_CONFIG_HOME && ctl "$@")
    else
        (XDG_CONFIG_HOME="$value" && ctl "$@")
    fi
}
for value in unset "" relative/config; do
    rm -rf "$HOME/.config"
    check "XDG_CONFIG_HOME $value" ctl_with_xdg "$value" --virtual-mouse status
    check "~/.config used ($value)" cmp -s "$data/config.ini" "$HOME/.config/trq-gmouse/config.ini"
done
check "nothing made in the current folder" test ! -e relative

# --home still keeps everything in its folder.
mkdir "$work/portable"
cp -r "$data/." "$work/portable/"
chmod -R u+w "$work/portable"
check "--home" ctl --home "$work/portable" --virtual-mouse apply --profile 3
check "--home's config.ini" ini_is "$work/portable/config.ini" Init CurConfig 3
check "--home leaves the user's folder alone" ini_is "$user/config.ini" Init CurConfig 2

# The window from the menu entry's command line, on a fresh user folder.
rm -rf "$user"
QT_QPA_PLATFORM=offscreen "$prefix/bin/trq-gmouse" --virtual-mouse --trace "$work/trace" \
    >"$work/window.log" 2>&1 &
window=$!
pids+=("$window")
check "the window applies" wait_for has_features "$work/trace" 1
check "the window seeded the user's folder" same_as_shipped config.ini
kill -TERM "$window"
wait "$window"
code=$?
check "the window ends with 0" test "$code" -eq 0
[ "$code" -eq 0 ] || cat "$work/window.log"

check "the shared files are unchanged" test "$(shared_sum)" = "$before"

[ "$failed" -eq 0 ] || cat "$work/ctl.log"
e2e_finish
