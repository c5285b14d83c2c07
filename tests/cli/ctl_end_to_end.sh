#!/usr/bin/env bash
# trq-gmouse-ctl end to end with the virtual mouse: status, apply, run with a control pipe
# and a trace file, the file commands and the error exits.
# Usage: ctl_end_to_end.sh PATH_TO_CTL SHIPPED_FOLDER
set -u
ctl="$1"
shipped="$2"
source "$(dirname "$0")/../support/e2e.sh"

vm=(--virtual-mouse)

# --- status ---
fresh_home
out="$("$ctl" --home "$work/home" "${vm[@]}" status)"
check "status finds the virtual mouse" test $? -eq 0
check "status prints the path" grep -q 'mouse: virtual:trq-gmouse' <<<"$out"
check "status prints the report lengths" grep -q 'feature report length: 8' <<<"$out"
"$ctl" --home "$work/home" status >"$work/out" 2>"$work/err"
check "status without a mouse exits 1" test $? -eq 1
check "the plug-in message is in the configured language" grep -q 'Please plug-in【ZQ-K770】USB Mouse' "$work/err"

# --- apply: the fourteen reports, byte for byte ---
fresh_home
"$ctl" --home "$work/home" "${vm[@]}" --trace "$work/apply.log" apply
check "apply exits 0" test $? -eq 0
expected="07 10 01 01 00 00 00 00
07 10 02 02 00 00 00 00
07 10 03 03 00 00 00 00
07 10 05 05 00 00 00 00
07 10 04 04 00 00 00 00
07 10 08 0b 00 00 00 00
07 10 06 0c 00 00 00 00
07 11 00 00 00 00 00 00
07 09 40 48 0f 00 00 00
07 09 40 79 0f 00 00 00
07 09 40 ba 0f 00 00 00
07 09 40 eb 0f 00 00 00
07 13 7f 10 0f 00 00 00
07 12 00 06 00 00 00 00"
check "apply sends the fourteen reports of profile 1" test "$(features "$work/apply.log")" = "$expected"
check "trace lines carry milliseconds with three decimals" grep -qE '^[0-9]+\.[0-9]{3} feature 07' "$work/apply.log"
check "Config6 holds the applied profile" test "$(ini_value "$work/home/config.ini" Config6 K5)" = 15

"$ctl" --home "$work/home" "${vm[@]}" apply --profile 3
check "apply --profile 3 exits 0" test $? -eq 0
check "profile 3 became current" test "$(ini_value "$work/home/config.ini" Init CurConfig)" = 3
check "Config6 holds profile 3" test "$(ini_value "$work/home/config.ini" Config6 K3)" = 24

before="$(md5sum <"$work/home/config.ini")"
"$ctl" --home "$work/home" apply --profile 2 2>/dev/null
check "apply without a mouse exits 1" test $? -eq 1
check "apply without a mouse touches no file" test "$(md5sum <"$work/home/config.ini")" = "$before"

# --- run: a macro, DPI and rate mirroring, a second copy, SIGTERM ---
fresh_home
"$ctl" --home "$work/home" "${vm[@]}" apply --profile 2 >/dev/null
pipe="$work/ctl.pipe"
log="$work/run.log"
"$ctl" --home "$work/home" "${vm[@]}" --trace "$log" --control "$pipe" run &
pid=$!
pids+=("$pid")
check "run applies at start" wait_for has_features "$log" 14
check "run opens the control pipe" wait_for test -p "$pipe"
"$ctl" --home "$work/home" "${vm[@]}" run 2>"$work/err"
check "a second copy is refused with exit 1" test $? -eq 1
check "the refusal says why" grep -q 'already running' "$work/err"

echo "press 5" >"$pipe"   # K3: DPI up (staying at the top) -> level 1
echo "release 5" >"$pipe"
check "a DPI press is mirrored into the current profile" \
    wait_for ini_is "$work/home/config.ini" Config2 DPI_LEVEL 1
sleep 0.3                 # a press while the last is being finished would be dropped
echo "press 6" >"$pipe"   # K6: report-rate switch, 2 -> 3
check "a rate switch is mirrored into the current profile" \
    wait_for ini_is "$work/home/config.ini" Config2 USB_SPEED 3
echo "input 06 c8 01" >"$pipe"
check "input lines reach the program" wait_for grep -q ' input 06 c8 01' "$log"
kill -TERM "$pid"
wait "$pid"
check "run ends with 0 on SIGTERM" test $? -eq 0
check "the exit sequence sends CMD_CLOSE last" test "$(features "$log" | tail -n1 | cut -c1-11)" = "07 20 00 00"
check "the control pipe is removed" test ! -e "$pipe"

# A macro button, then unplugging the mouse ends the program.
fresh_home
"$ctl" --home "$work/home" "${vm[@]}" apply --profile 5 >/dev/null
log="$work/run2.log"
"$ctl" --home "$work/home" "${vm[@]}" --trace "$log" --control "$pipe" run &
pid=$!
pids+=("$pid")
check "second run starts" wait_for test -p "$pipe"
check "second run applies" wait_for has_features "$log" 14
echo "press 8" >"$pipe"   # K5: user macro 0 "Type hello"
check "the macro types h" wait_for grep -q 'feature 07 15 0b 00 00 00 00 00' "$log"
check "the macro releases all keys" wait_for grep -q 'feature 07 16 .. ff' "$log"
echo "unplug" >"$pipe"
wait "$pid"
check "unplugging ends run with 0" test $? -eq 0

# --- files ---
fresh_home
"$ctl" --home "$work/home" export-profile "$work/p.ini"
check "export-profile writes Config7" grep -q '^\[Config7\]' "$work/p.ini"
sed -i 's/^FIRE_TIME=.*/FIRE_TIME=120\r/' "$work/p.ini"
"$ctl" --home "$work/home" import-profile "$work/p.ini"
check "import-profile saves into the current profile" test "$(ini_value "$work/home/config.ini" Config1 FIRE_TIME)" = 120
"$ctl" --home "$work/home" export-macros "$work/m.dat"
check "export-macros writes the macros" grep -q '^macroNum=4' "$work/m.dat"
printf '[Macros]\r\nmacroNum=0\r\n' >"$work/empty.dat"
"$ctl" --home "$work/home" import-macros "$work/empty.dat"
check "import-macros saves to the language's file" grep -q '^macroNum=0' "$work/home/Macro_EN.dat"
# Files from Windows tools: values in quotes, lines ending in a lone CR.
sed -e 's/^FIRE_TIME=.*/FIRE_TIME=130\r/' -e 's/^\([^=[]*\)=\(.*\)\r$/\1="\2"\r/' "$work/p.ini" |
    tr -d '\n' >"$work/quoted.ini"
"$ctl" --home "$work/home" import-profile "$work/quoted.ini"
check "a quoted profile imports its values" ini_is "$work/home/config.ini" Config1 FIRE_TIME 130
check "and keeps the left button" ini_is "$work/home/config.ini" Config1 K0 1
printf "[Macros]\rmacroNum='1'\r0=\"%s\"\r" "$(ini_value "$work/m.dat" Macros 0)" >"$work/quoted.dat"
"$ctl" --home "$work/home" import-macros "$work/quoted.dat"
check "a quoted macro count imports" grep -q '^macroNum=1' "$work/home/Macro_EN.dat"
check "with its macro" test "$(ini_value "$work/home/Macro_EN.dat" Macros 0)" = "$(ini_value "$work/m.dat" Macros 0)"

# --- errors ---
"$ctl" --home "$work/home" import-profile "$work/nope.ini" 2>"$work/err"
check "a missing import file exits 2" test $? -eq 2
check "with one line on stderr" test "$(wc -l <"$work/err")" -eq 1
"$ctl" --frobnicate status 2>/dev/null
check "a bad option exits 2" test $? -eq 2
"$ctl" dance 2>/dev/null
check "an unknown command exits 2" test $? -eq 2
chmod a-w "$work/home/config.ini"
before="$(md5sum <"$work/home/config.ini")"
"$ctl" --home "$work/home" import-profile "$work/p.ini" 2>"$work/err"
check "a read-only settings file exits 1" test $? -eq 1
check "and is left whole" test "$(md5sum <"$work/home/config.ini")" = "$before"
check "and the error says so" grep -q 'read-only' "$work/err"

# --- reads that fail, imports of nothing, special files: exit 2, nothing sent or written ---
home_files() { (cd "$work/home" && md5sum config.ini Macro_EN.dat Macro_CN.dat constMacro.dat 2>&1); }
no_temp_files() { ! ls -A "$work/home" | grep -q '^\.trq-.*\.tmp$'; }
# refused DESCRIPTION EXIT TEXT ARGS...: the command exits EXIT, says TEXT, changes nothing.
refused() {
    local what="$1" code="$2" text="$3"
    shift 3
    local before
    before="$(home_files)"
    timeout 20 "$ctl" --home "$work/home" "$@" >"$work/out" 2>"$work/err"
    check "$what exits $code" test $? -eq "$code"
    check "$what says why" grep -qF -- "$text" "$work/err"
    check "$what changes nothing" test "$(home_files)" = "$before"
}
fresh_home
mkfifo "$work/fifo"
: >"$work/empty.ini"
truncate -s 5M "$work/huge.ini"
printf '[Config7]\r\nK0=1\r\n' >"$work/profile.ini"
refused "import-profile of an empty file" 2 \
    "nothing to import from $work/empty.ini: no [Config7] section" import-profile "$work/empty.ini"
refused "import-profile of the settings file" 2 "no [Config7] section" \
    import-profile "$work/home/config.ini"
refused "import-profile of a macro file" 2 "no [Config7] section" \
    import-profile "$work/home/Macro_EN.dat"
refused "import-profile of /dev/null" 2 "cannot read /dev/null: not a regular file (a device)" \
    import-profile /dev/null
refused "import-profile of /dev/zero" 2 "cannot read /dev/zero: not a regular file (a device)" \
    import-profile /dev/zero
refused "import-profile of a named pipe" 2 "cannot read $work/fifo: not a regular file (a named pipe)" \
    import-profile "$work/fifo"
refused "import-macros of a profile file" 2 \
    "nothing to import from $work/profile.ini: no [Macros] section with a macroNum count" \
    import-macros "$work/profile.ini"
refused "import-macros of the settings file" 2 "no [Macros] section" \
    import-macros "$work/home/config.ini"
refused "import-macros of a file over the limit" 2 \
    "cannot read $work/huge.ini: file is larger than 4 MiB" import-macros "$work/huge.ini"
refused "export-macros to /dev/full" 1 "cannot write /dev/full: not a regular file (a device)" \
    export-macros /dev/full
refused "export-profile to a named pipe" 1 \
    "cannot write $work/fifo: not a regular file (a named pipe)" export-profile "$work/fifo"
check "refused commands leave no temporary file" no_temp_files

# A file of the program folder that exists but cannot be read stops every command.
for broken in config.ini Macro_EN.dat constMacro.dat; do
    fresh_home
    mv "$work/home/$broken" "$work/aside"
    mkdir "$work/home/$broken"
    reason="cannot read $work/home/$broken: not a regular file (a folder)"
    rm -f "$work/broken.log"
    refused "apply with an unreadable $broken" 2 "$reason" \
        "${vm[@]}" --trace "$work/broken.log" apply
    check "apply with an unreadable $broken sends nothing" test "$(features "$work/broken.log" | wc -l)" -eq 0
    refused "apply --profile with an unreadable $broken" 2 "$reason" "${vm[@]}" apply --profile 2
    refused "export-profile from an unreadable $broken" 2 "$reason" export-profile "$work/x.ini"
    refused "export-macros from an unreadable $broken" 2 "$reason" export-macros "$work/x.dat"
    refused "import-profile into an unreadable $broken" 2 "$reason" import-profile "$work/profile.ini"
    check "exports from an unreadable $broken write no file" test ! -e "$work/x.ini" -a ! -e "$work/x.dat"
done

# --- a copy that holds the mouse but does not answer (still starting up): nothing that ---
# changes a file or the mouse runs beside it (its next apply or save would silently undo the
# change); the tool waits for it a while, then says so. Reads are done by the tool itself.
fresh_home
lockfile="$XDG_RUNTIME_DIR/trq-gmouse.lock"
printf 'trq-gmouse\n' >"$lockfile"
(exec 9>>"$lockfile" && flock 9 && exec sleep 60) &  # stands in for the window
holder=$!
pids+=("$holder")
lock_taken() { ! flock -n "$lockfile" true; }
check "the stand-in window holds the lock" wait_for lock_taken
printf '[Config7]\r\nK0=1\r\nFIRE_TIME=77\r\n' >"$work/p7.ini"
before="$(home_files)"
for cmd in "import-profile $work/p7.ini" "import-macros $work/home/Macro_CN.dat" apply run; do
    rm -f "$work/held.log"
    timeout 20 "$ctl" --home "$work/home" "${vm[@]}" --trace "$work/held.log" $cmd \
        >"$work/out" 2>"$work/err"
    check "$cmd while the window runs exits 1" test $? -eq 1
    check "$cmd while the window runs names it" \
        grep -qF 'the TRQ_GMouse window (trq-gmouse) is already running' "$work/err"
    check "$cmd while the window runs sends nothing" test "$(features "$work/held.log" 2>/dev/null | wc -l)" -eq 0
done
"$ctl" --home "$work/home" import-profile "$work/p7.ini" 2>"$work/err"
check "import-profile waits for a copy that does not answer, then exits 1" test $? -eq 1
check "saying so" grep -qF 'is already running, but did not answer within 5 seconds' "$work/err"
check "the refused commands change no file" test "$(home_files)" = "$before"
for cmd in status "export-profile $work/held.ini" "export-macros $work/held.dat"; do
    "$ctl" --home "$work/home" "${vm[@]}" $cmd >/dev/null 2>"$work/err"
    check "$cmd still works while the window runs" test $? -eq 0
done
"$ctl" autostart headless >/dev/null
"$ctl" autostart launch >/dev/null 2>"$work/err"
check "autostart launch while a window drives the mouse exits 0" test $? -eq 0
check "saying there is nothing to start" \
    grep -qF 'the TRQ_GMouse window (trq-gmouse) is already running: nothing to start' "$work/err"
kill "$holder"
wait "$holder" 2>/dev/null

# --- an imported profile keeps the rules `set` keeps, and is not taken for applied ---
fresh_home
"$ctl" --home "$work/home" "${vm[@]}" apply >/dev/null
printf '[Config7]\r\nK0=99999999999\r\nK1=1\r\nLED_STATUS=-2\r\nDPI_SPEED=1000\r\n' >"$work/wild.ini"
for key in DPI_SET_EN0 DPI_SET_EN1 DPI_SET_EN2 DPI_SET_EN3; do printf '%s=0\r\n' $key >>"$work/wild.ini"; done
"$ctl" --home "$work/home" import-profile "$work/wild.ini" >"$work/out" 2>"$work/err"
check "an import with values out of range is done" test $? -eq 0
check "naming them in one line" test "$(cat "$work/err")" = "trq-gmouse-ctl: $work/wild.ini: values \
out of range were brought into range: K0 9999 -> 0, all DPI levels were off: level 1 switched on, \
LED_STATUS 254 -> 3, DPI_SPEED 232 -> 9"
for kv in K0=0 K1=1 LED_STATUS=3 DPI_SPEED=9 DPI_SET_EN0=1; do
    check "the saved profile holds $kv" ini_is "$work/home/config.ini" Config1 "${kv%=*}" "${kv#*=}"
done
check "the import says it is saved, not applied" grep -q 'and saved it; not applied to the mouse' "$work/out"
check "show does not call it the mouse's" \
    test "$("$ctl" --home "$work/home" show | head -n1)" = "profile 1 (current)"
check "nor does show --json" grep -q '"current":true,"applied":false' \
    <<<"$("$ctl" --home "$work/home" show --json)"
"$ctl" --home "$work/home" "${vm[@]}" --trace "$work/wild.log" apply >/dev/null
check "its apply sends the values in range" ini_is "$work/home/config.ini" Config6 LED_STATUS 3
check "after the apply show calls it the mouse's" \
    test "$("$ctl" --home "$work/home" show | head -n1)" = "profile 1 (current, on the mouse)"
# A profile of config.ini itself is brought into range as it is loaded, and named.
sed -i '/^\[Config3\]/,/^\[/ s/^LED_STATUS=.*/LED_STATUS=9\r/' "$work/home/config.ini"
"$ctl" --home "$work/home" "${vm[@]}" apply --profile 3 >/dev/null 2>"$work/err"
check "apply of a profile out of range is done" test $? -eq 0
check "naming what was brought into range" \
    grep -qF "$work/home/config.ini [Config3]: values out of range were brought into range: LED_STATUS 9 -> 3" "$work/err"
check "and saving it in range" ini_is "$work/home/config.ini" Config3 LED_STATUS 3
"$ctl" --home "$work/home" "${vm[@]}" apply --profile 1 >/dev/null
printf '[Config7]\r\nK0=2\r\nK1=3\r\nDPI_SET_EN0=1\r\n' >"$work/noleft.ini"
refused "import-profile leaving no Left Click" 2 "gives no button Left Click; nothing was imported" \
    import-profile "$work/noleft.ini"
"$ctl" --home "$work/home" import-profile --force "$work/noleft.ini" >/dev/null 2>&1
check "with --force it is imported" ini_is "$work/home/config.ini" Config1 K0 2

# --- impossible macro counts are refused, cut ones told ---
fresh_home
macro="$(ini_value "$work/home/Macro_EN.dat" Macros 0)"
printf '[Macros]\r\nmacroNum=-1\r\n0=%s\r\n' "$macro" >"$work/minus.dat"
refused "import-macros with macroNum -1" 2 "macroNum is -1, not a number of macros" \
    import-macros "$work/minus.dat"
{
    printf '[Macros]\r\nmacroNum=99\r\n'
    for i in $(seq 0 12); do printf '%d=%s\r\n' "$i" "$macro"; done
} >"$work/many.dat"
"$ctl" --home "$work/home" import-macros "$work/many.dat" >/dev/null 2>"$work/err"
check "import-macros of 99 macros imports the 12 there is room for" test $? -eq 0
check "and says so" grep -qF 'macroNum 99: only the first 12 macros were imported' "$work/err"
check "the macro file holds 12" ini_is "$work/home/Macro_EN.dat" Macros macroNum 12
printf '[Macros]\r\nmacroNum=1\r\n0=%s255%s\r\n' "${macro:0:129}" "${macro:132}" >"$work/steps.dat"
"$ctl" --home "$work/home" import-macros "$work/steps.dat" >/dev/null 2>"$work/err"
check "a macro of 255 steps is imported with 254" grep -qF 'macro 1 has 255 steps: only the first 254 were kept' "$work/err"
check "its saved step count is 254" test "$(ini_value "$work/home/Macro_EN.dat" Macros 0 | cut -c130-132)" = 254

# --- names and paths with control characters are printed escaped ---
fresh_home
name=""
for byte in 27 93 48 59 88 7 27 91 50 74 10 88; do name+="$(printf '%03d000' $byte)"; done
printf '[Macros]\r\nmacroNum=1\r\n0=%s%s\r\n' "$name" "${macro:72}" >"$work/evil.dat"
"$ctl" --home "$work/home" import-macros "$work/evil.dat" >/dev/null
"$ctl" --home "$work/home" set K3 "Macro 1" >/dev/null
for cmd in macros show; do
    "$ctl" --home "$work/home" $cmd >"$work/out"
    check "$cmd prints no control character" bash -c "! LC_ALL=C grep -q \$'[\x01-\x08\x0b-\x1f\x7f]' '$work/out'"
    check "$cmd shows the name escaped on one line" grep -qF '\e]0;X\x07\e[2J\nX' "$work/out"
done
evil="$work/a"$'\e'"[2J"$'\n'"b.dat"
cp "$work/evil.dat" "$evil"
"$ctl" --home "$work/home" import-macros "$evil" >"$work/out"
check "a file name is printed escaped too" grep -qF 'a\e[2J\nb.dat' "$work/out"
check "on one line" test "$(wc -l <"$work/out")" -eq 1

# --- clear words at the edges ---
"$ctl" --home "$work/home" set led -1 2>"$work/err"
check "set led -1 exits 2" test $? -eq 2
check "naming the range" grep -qF "led takes a number from 0 to 3, not '-1'" "$work/err"

# A missing macro file is named once, in the interface's language.
fresh_home
rm "$work/home/Macro_EN.dat"
"$ctl" --home "$work/home" export-macros "$work/m.dat" 2>"$work/err"
check "a missing macro file is not an error" test $? -eq 0
check "a missing macro file is named once, in English" \
    test "$(cat "$work/err")" = "TRQ_GMouse: Configuration file not found: $work/home/Macro_EN.dat"
sed -i 's/^VER_SEL=.*/VER_SEL=0\r/' "$work/home/config.ini"
rm "$work/home/Macro_CN.dat"
"$ctl" --home "$work/home" export-macros "$work/m.dat" 2>"$work/err"
check "a missing macro file is named once, in Chinese" \
    test "$(cat "$work/err")" = "TRQ_GMouse: 找不到配置文件：$work/home/Macro_CN.dat"

# Temporary files of a copy that died while writing are removed at the next start.
fresh_home
printf 'half' >"$work/home/.trq-0123456789abcdef.tmp"
"$ctl" --home "$work/home" "${vm[@]}" status >/dev/null
check "a dead writer's temporary file is removed at start" no_temp_files

e2e_finish
