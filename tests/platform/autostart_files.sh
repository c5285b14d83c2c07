#!/usr/bin/env bash
# The systemd user unit and the login autostart entry, as built for the install, are valid
# for the tools that read them; the unit starts what the entry starts.
# Usage: autostart_files.sh UNIT DESKTOP_ENTRY CTL
set -u
unit="$1"
entry="$2"
ctl="$3"
for tool in systemd-analyze desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
# The installed program is not there yet: point the unit at the built one.
installed="$(sed -n 's/^ExecStart=\([^ ]*\) .*/\1/p' "$unit")"
sed "s#^ExecStart=$installed#ExecStart=$ctl#" "$unit" >"$work/trq-gmouse.service"
# systemd only warns about a line it cannot use, and then ignores it: any word is a fault.
if ! systemd-analyze verify "$work/trq-gmouse.service" >"$work/verify" 2>&1 || [ -s "$work/verify" ]; then
    cat "$work/verify"
    echo "FAILED: the unit"
    status=1
fi
desktop-file-validate "$entry" || { echo "FAILED: the autostart entry"; status=1; }
[ "$(sed -n 's/^ExecStart=//p' "$unit")" = "$(sed -n 's/^Exec=//p' "$entry")" ] ||
    { echo "FAILED: the unit and the entry start different things"; status=1; }
case "$(sed -n 's/^ExecStart=//p' "$unit")" in
    */trq-gmouse-ctl\ autostart\ launch) ;;
    *) echo "FAILED: the unit does not run 'trq-gmouse-ctl autostart launch'"; status=1 ;;
esac
exit "$status"
