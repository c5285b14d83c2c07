#!/usr/bin/env bash
# The part of the layering the compiler cannot see (the build runs this; so does ctest):
#  - the portable folders include neither Qt nor the OS's own headers (the compiler would
#    find the OS's headers anywhere);
#  - no include climbs out of a folder with "..", nor reaches a layer inside its own folder
#    ("ui/x.h" from skin/): both are found beside the including file, past the include views;
#  - every include of a project folder is one the folder may use (the include views check
#    this per target already; this names the file and line for the whole folder at once).
#   check_includes.sh SOURCE_ROOT LAYERS_TABLE [STAMP]
# LAYERS_TABLE is written by cmake/Layers.cmake: per line a folder, "portable" or "any", and
# the folders it may use. STAMP is touched when everything is in order.
set -euo pipefail
root="$1"
table="$2"
stamp="${3:-}"
cd "$root"

declare -A uses=() portable=()
folders=()
while read -r folder kind rest; do
    [[ -n "$folder" ]] || continue
    folders+=("$folder")
    uses[$folder]=" $rest "
    [[ "$kind" == portable ]] && portable[$folder]=1
done <"$table"

# The files of portable folders that call the OS. base/FileIo.cpp: reads that cannot block
# and durable writes need open flags, fstat, fsync and flock on the file itself.
os_exceptions=" base/FileIo.cpp "

# Sets `layer` to the layer folder of a path: the longest listed folder it lies in; empty
# when none.
layer_of() {
    local f
    layer=""
    for f in "${folders[@]}"; do
        if [[ "$1" == "$f/"* && ${#f} -gt ${#layer} ]]; then layer="$f"; fi
    done
}

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

existing=()
for f in "${folders[@]}"; do [[ -d "$f" ]] && existing+=("$f"); done
while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    where="$file:${rest%%:*}"
    text="${rest#*:}"
    layer_of "$file"
    owner="$layer"
    [[ -n "$owner" ]] || continue
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    quote="${BASH_REMATCH[1]}"
    inc="${BASH_REMATCH[2]}"
    if [[ "$quote" == '"' ]]; then
        if [[ "/$inc/" == *"/../"* ]]; then
            fail "$where includes \"$inc\": name a folder from the source root, never \"..\""
            continue
        fi
        # The compiler looks beside the including file first: "ui/x.h" from skin/ is skin/ui/.
        if [[ -e "${file%/*}/$inc" ]]; then layer_of "${file%/*}/$inc"; else layer_of "$inc"; fi
        target="$layer"
        if [[ -n "$target" && "$target" != "$owner" && "${uses[$owner]}" != *" $target "* ]]; then
            fail "$where includes \"$inc\": $owner/ must not look at $target/"
        fi
    elif [[ -v "portable[$owner]" ]]; then
        case "$inc" in
            Q*|Qt*/*) fail "$where includes <$inc>: $owner/ stays free of Qt" ;;
            unistd.h|fcntl.h|sys/*|dlfcn.h|pthread.h|signal.h|poll.h|termios.h|windows.h|libudev.h|hidapi*|glib*|gio/*)
                if [[ "$os_exceptions" != *" $file "* ]]; then
                    fail "$where includes <$inc>: $owner/ makes no OS calls (they belong in platform/)"
                fi ;;
        esac
    fi
done < <(find "${existing[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -zu |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include' || true)

if [[ $failures -gt 0 ]]; then
    echo "$failures include(s) break the layering (cmake/Layers.cmake)"
    exit 1
fi
[[ -z "$stamp" ]] || touch "$stamp"
echo "layering: every include looks down"
