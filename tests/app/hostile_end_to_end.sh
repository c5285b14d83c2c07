#!/usr/bin/env bash
# trq-gmouse on a machine shared with another local user (uid 4242, run through setpriv):
# without XDG_RUNTIME_DIR (as under sudo), or with one anybody may write to, the instance
# lock and socket go to a private folder of the user's own, so the other user's socket that
# answers "shown" and lock file held with flock silence nothing; a symlink or folder of theirs
# where that private folder goes is refused with a message naming it, and nothing is written
# through it. Needs root (to act as the other user).
# Usage (under xvfb-run): hostile_end_to_end.sh TRQ_GMOUSE SHIPPED PICTURES LAYOUTS
set -u
app="$1"
shipped="$2"
pictures="$3"
layouts="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tests/support/e2e.sh"
source "$root/tests/support/window_e2e.sh"
[ "$(id -u)" -eq 0 ] || { echo "needs root to act as another user"; exit 77; }
# With a login session's folder the program takes that instead of the private folder tried
# here (and nothing of it may be planted on).
if [ -d "/run/user/$(id -u)" ]; then
    echo "/run/user/$(id -u) exists: the private folder in \$TMPDIR is not used"
    exit 77
fi

box_shown() { xdotool search --onlyvisible --name '^TRQ_GMouse$' >/dev/null 2>&1; }
other() { setpriv --reuid=4242 --regid=4242 --clear-groups "$@"; }
mode_of() { stat -c %a "$1"; }

fresh_home "$work/home"
cp -r "$pictures/." "$layouts/." "$work/home/skins/"
chmod 711 "$work"  # the other user reaches the shared folders inside
export TMPDIR="$work/tmp"
mkdir -m 1777 "$TMPDIR"
private="$TMPDIR/trq-gmouse-0"
shared="$work/shared"
mkdir -m 1777 "$shared"

# The other user's traps in the shared runtime folder: a socket that answers every request
# with "shown", and the lock file, held.
# (setpriv itself in the background, so that $! is the python that it becomes)
setpriv --reuid=4242 --regid=4242 --clear-groups /usr/bin/python3 - "$shared" <<'PY' &
import fcntl, os, socket, sys
lock = open(os.path.join(sys.argv[1], "trq-gmouse.lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
path = os.path.join(sys.argv[1], "CTRQ_GMouseApp")
server = socket.socket(socket.AF_UNIX)
server.bind(path)
os.chmod(path, 0o777)
server.listen(8)
while True:
    client, _ = server.accept()
    client.recv(64)
    client.sendall(b"shown\n")
    client.close()
PY
pids+=("$!")
check "the other user's socket is there" wait_for test -S "$shared/CTRQ_GMouseApp"

# --- a world-writable XDG_RUNTIME_DIR, then none at all (sudo) ---
for runtime in "$shared" ""; do
    if [ -n "$runtime" ]; then what="a shared runtime folder"; else what="no runtime folder"; fi
    XDG_RUNTIME_DIR="$runtime" "$app" --home "$work/home" --virtual-mouse 2>"$work/err" &
    pid=$!
    pids+=("$pid")
    check "with $what the window starts" wait_for window_shown
    check "its folder is private" test "$(mode_of "$private")" = 700
    check "and holds its lock" test -f "$private/trq-gmouse.lock"
    check "and its socket" test -S "$private/CTRQ_GMouseApp"
    XDG_RUNTIME_DIR="$runtime" timeout 20 "$app" --home "$work/home" --virtual-mouse 2>/dev/null
    check "a second copy reaches it and ends with 0" test $? -eq 0
    check "the first copy runs on" kill -0 "$pid"
    kill -TERM "$pid"
    check "and ends when told" wait_for ended "$pid"
done
unset XDG_RUNTIME_DIR

# --- the other user took the place of the private folder ---
before="$(md5sum <"$work/home/config.ini")"
refused() {  # what was planted, the refusal's words
    "$app" --home "$work/home" --virtual-mouse 2>"$work/refused" &
    pid=$!
    pids+=("$pid")
    check "with $1 the window program says why it cannot start" wait_for box_shown
    box="$(xdotool search --onlyvisible --name '^TRQ_GMouse$' | head -1)"
    xdotool windowfocus --sync "$box" key Return 2>/dev/null
    check "and ends once the message is closed" wait_for ended "$pid"
    wait "$pid"
    check "with exit code 1" test $? -eq 1
    check "naming the folder" grep -q "$private $2" "$work/refused"
    check "no window was shown" test "$(xdotool search --onlyvisible --name "$title" | wc -l)" -eq 0
}
rm -rf "$private"
other ln -s "$work/home" "$private"
refused "a symlink" "is a symbolic link"
check "nothing was written through the symlink" test ! -e "$work/home/trq-gmouse.lock"
check "config.ini is untouched" test "$(md5sum <"$work/home/config.ini")" = "$before"
rm -f "$private"
other mkdir -m 700 "$private"
refused "a folder of theirs" "belongs to another user (uid 4242)"

if [ "$failed" -gt 0 ]; then
    echo "--- program's error output ---"
    cat "$work/err" "$work/refused" 2>/dev/null
fi
e2e_finish
