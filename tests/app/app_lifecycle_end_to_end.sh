#!/usr/bin/env bash
# trq-gmouse's ways in and out, end to end on X servers of its own (so one can die): the X
# server killed while a macro holds a key, a termination signal while a start-up message is
# open, a second copy during the start-up, and no display at all.
# Usage: app_lifecycle_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
set -u
app="$1"
shipped="$2"
pictures="$3"
layouts="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"

xvfb_pid=""
start_x() {  # starts an X server of its own and points DISPLAY at it
    rm -f "$work/display"
    # -noreset: else the server starts over each time its last client leaves (an xdotool
    # looking for a box before the program has connected), and a program connecting just
    # then is turned away ("could not connect to display").
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
        2>>"$work/xvfb.err" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    wait_for test -s "$work/display" || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
}

box_of() {  # pid: the message box of that process
    xdotool search --all --onlyvisible --pid "$1" --name '^TRQ_GMouse$' 2>/dev/null | head -1
}
box_shown() { [ -n "$(box_of "$1")" ]; }
press_ok() {  # pid
    local box
    box="$(box_of "$1")"
    [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null
}
close_sent_last() { [ "$(features "$1" | tail -n1 | cut -c1-11)" = "07 20 00 00" ]; }
key_down() { features "$1" | grep '^07 15 ' | grep -vq '^07 15 00 00 00 00 00 00'; }

start_x || { echo "Xvfb did not start"; exit 1; }

# --- the X server dies while a macro holds a key ---
# Profile 5 plays user macro 0 on hardware button 8; its first step, key H down, now waits
# 30 s before the key goes up.
make_home "$work/home"
sed -i 's/^CurConfig=.*/CurConfig=5/' "$work/home/config.ini"
macro="$(grep '^0=' "$work/home/Macro_EN.dat")"
macro="${macro#0=}"
sed -i "s/^0=.*/0=${macro:0:138}048117${macro:144}/" "$work/home/Macro_EN.dat"
trace="$work/trace.log"
pipe="$work/mouse.pipe"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" --control "$pipe" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "the window shows" wait_for window_shown
check "start-up applies profile 5" wait_for has_features "$trace" 14
echo "press 8" >"$pipe"
check "the macro holds key H" wait_for key_down "$trace"
kill -KILL "$xvfb_pid"
{ wait "$xvfb_pid"; } 2>/dev/null
check "the lost display ends the program" wait_for ended "$pid"
wait "$pid"
check "with exit code 1" test $? -eq 1
check "the key is released" \
    test "$(features "$trace" | tail -n2 | head -n1)" = "07 15 00 00 00 00 00 00"
check "the close command is sent last" close_sent_last "$trace"
check "and once" test "$(features "$trace" | grep -c '^07 20 00 00')" -eq 1
start_x || { echo "Xvfb did not start again"; exit 1; }

# --- a termination signal while a start-up message is open ---
make_home "$work/home"
rm "$work/home/Macro_EN.dat"
trace="$work/trace-signal.log"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "a missing macro file is told" wait_for box_shown "$pid"
# What the program and the X server said if it ended without its message.
box_shown "$pid" || {
    echo "DISPLAY=$DISPLAY, X server running: $(kill -0 "$xvfb_pid" && echo yes || echo no)"
    sed 's/^/  its stderr: /' "$work/err"
    sed 's/^/  Xvfb: /' "$work/xvfb.err"
}
kill -TERM "$pid"
check "SIGTERM ends the program with the message open" wait_for ended "$pid"
wait "$pid"
check "with exit code 0" test $? -eq 0
check "no window was shown" window_hidden
check "nothing was sent to the mouse" test "$(features "$trace" | wc -l)" -eq 0

# --- a second copy during the start-up ---
trace="$work/trace-first.log"
"$app" --home "$work/home" --virtual-mouse --trace "$trace" 2>"$work/err" &
pid=$!
pids+=("$pid")
check "the first copy waits on its message" wait_for box_shown "$pid"
box_shown "$pid" || { echo "DISPLAY=$DISPLAY"; sed 's/^/  its stderr: /' "$work/err"; }
"$app" --home "$work/home" --virtual-mouse 2>"$work/second-err" &
second=$!
pids+=("$second")
check "a second copy that gets no answer says so" wait_for box_shown "$second"
check "and no window is shown meanwhile" window_hidden
press_ok "$second"
check "it then ends" wait_for ended "$second"
wait "$second"
check "with exit code 1" test $? -eq 1
check "naming the reason on stderr" grep -q 'did not answer' "$work/second-err"
"$app" --home "$work/home" --virtual-mouse 2>"$work/third-err" &
third=$!
pids+=("$third")
sleep 0.5
press_ok "$pid"
check "once the start-up is over the first copy's window shows" wait_for window_shown
check "a copy that asked during the start-up gets its answer" wait_for ended "$third"
wait "$third"
check "and ends with 0" test $? -eq 0
check "the first copy applied" wait_for has_features "$trace" 14
kill -TERM "$pid"
check "SIGTERM ends the running window" wait_for ended "$pid"
wait "$pid"
check "with exit code 0" test $? -eq 0
check "sending the close command last" close_sent_last "$trace"
kill -TERM "$xvfb_pid"
{ wait "$xvfb_pid"; } 2>/dev/null

# --- a display that takes the connection and never answers ---
# The program waits inside the display's opening, before anything of its own is open; a
# termination signal must still end it.
silent="$((600 + RANDOM % 300))"
python3 - "$silent" >"$work/silent" 2>&1 <<'EOF' &
import socket, sys, time
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
server.listen(1)
print("listening", flush=True)
client, _ = server.accept()
print("connected", flush=True)
time.sleep(60)
EOF
pids+=("$!")
if wait_for grep -q listening "$work/silent"; then
    env -u WAYLAND_DISPLAY DISPLAY=":$silent" "$app" --home "$work/home" --virtual-mouse \
        2>"$work/silent-err" &
    pid=$!
    pids+=("$pid")
    check "the program connects to the silent display" wait_for grep -q connected "$work/silent"
    kill -TERM "$pid"
    check "SIGTERM ends it there" wait_for ended "$pid"
    wait "$pid"
    check "with exit code 0" test $? -eq 0
else
    check "a silent display could be made" false
    cat "$work/silent"
fi

# --- no display ---
no_display() {  # what it is, then the environment for the program
    local what="$1"
    shift
    env "$@" "$app" --home "$work/home" --virtual-mouse 2>"$work/no-display-err"
    check "$what: exit code 1" test $? -eq 1
    check "$what: a clear message" grep -q 'no display to show the window on' \
        "$work/no-display-err"
    check "$what: no advice to reinstall" test "$(grep -ci reinstall "$work/no-display-err")" -eq 0
}
no_display "DISPLAY unset" -u DISPLAY -u WAYLAND_DISPLAY
# A display number whose address is held but never listened at: refused at once, and no
# other X server can take the number meanwhile (as it could the one just ended).
dead="$((600 + RANDOM % 300))"
[ "$dead" = "$silent" ] && dead=$((dead + 1))
python3 - "$dead" >"$work/dead" 2>&1 <<'EOF' &
import socket, sys, time
held = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
held.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
print("held", flush=True)
time.sleep(60)
EOF
pids+=("$!")
wait_for grep -q held "$work/dead" || cat "$work/dead"
no_display "a display nobody answers at" -u WAYLAND_DISPLAY DISPLAY=":$dead"
no_display "a Wayland display nobody answers at" -u DISPLAY WAYLAND_DISPLAY=wayland-dead \
    XDG_SESSION_TYPE=wayland

e2e_finish
