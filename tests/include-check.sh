#!/bin/bash
# Fails when a folder includes one above it in the layer order of docs/architecture.md, when
# Qt is used outside the window's rooms, or when a MIDI API is used outside midi/.
# Usage: include-check.sh SOURCE_DIR
set -u
cd "${1:-.}" || exit 2

# The layers, lowest first; a room may include itself and the rooms before it.
layers=(streams model res sysex midifile perform midi settings ui qt)
# Above the layers: the window program's main() and the command line, which may include any
# room (the command line no Qt).
declare -A rank=([cli]=98 [app]=99)
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# The room of a file: its folder's.
room_of() {
    case "$1" in
    ui/qt/*) echo qt ;;
    ui/*) echo ui ;;
    midi/*) echo midi ;;
    *) echo "${1%%/*}" ;;
    esac
}

# The folder a room stands for, in messages.
folder() {
    if [[ $1 == qt ]]; then echo ui/qt/; else echo "$1/"; fi
}

failed=0
fail() {
    echo "$1"
    failed=1
}

folders=(streams model res sysex midifile perform midi settings ui app cli)
while IFS= read -r file; do
    from=$(room_of "$file")
    [[ -n "${rank[$from]:-}" ]] || continue
    while IFS= read -r header; do
        case "$header" in
        \<Q* | \<qt*)
            [[ $from == qt || $from == app ]] || fail "$file: $header: Qt only in ui/qt/ and app/"
            ;;
        \<alsa/* | \<jack/*)
            [[ $from == midi ]] || fail "$file: $header: a MIDI API only in midi/"
            ;;
        \"*/*\")
            included=${header:1:-1}
            to=$(room_of "$included")
            [[ -n "${rank[$to]:-}" ]] || continue
            if ((rank[$to] > rank[$from])) || [[ $from == cli && ($to == qt || $to == app) ]]; then
                fail "$file: $header: $(folder "$from") may not include $(folder "$to")"
            fi
            ;;
        esac
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1/p' "$file")
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- "${folders[@]}"
else
    find "${folders[@]}" -type f 2>/dev/null
fi | grep -E '\.(h|cpp)$')

exit $failed
