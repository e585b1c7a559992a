#!/usr/bin/env bash
# Parts copied in one running orvane are pasted in another: the clipboard between processes,
# on an X server of the test's own.
# Usage: clipboard-two-process-test.sh ORVANE ORVANE-CLI
set -euo pipefail
orvane=$1
cli=$2

if [[ -z ${ORVANE_IN_XVFB:-} ]]; then
    # -a picks a free display; both processes share it.
    ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
copier=
cleanup() {
    [[ -n $copier ]] && kill "$copier" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export ORVANE_CONFIG_DIR=$work/config
mkdir -p "$ORVANE_CONFIG_DIR"
export QT_QPA_PLATFORM=xcb

# A memory whose parts 0 and 1 hold notes: a one-note file imported twice.
printf 'MThd\0\0\0\6\0\1\0\2\0\140MTrk\0\0\0\4\0\377\57\0MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0' \
    > "$work/note.mid"
"$cli" init "$work/empty.syx"
"$cli" import "$work/empty.syx" "$work/note.mid" --parts 0 -o "$work/one.syx" > /dev/null
"$cli" import "$work/one.syx" "$work/note.mid" --parts 1 -o "$work/source.syx" > /dev/null

# The copier keeps running: on X11 the clipboard's contents live in the process that copied.
coproc COPIER {
    ORVANE_SCRIPT="focus list; select 0,1; copy; say copied" "$orvane" "$work/source.syx" 2>&1
}
copier=$COPIER_PID
line=
while [[ $line != copied ]]; do
    if ! read -r -t 60 line <&"${COPIER[0]}"; then
        echo "the copying orvane ended or hung before copying" >&2
        exit 1
    fi
done

# The title is the program's own: the window system adds nothing to it.
titles=$(xwininfo -root -tree | grep -o '"Orvane - [^"]*"')
if [[ $titles != "\"Orvane - source.syx\"" ]]; then
    echo "window titles: $titles" >&2
    exit 1
fi

ORVANE_SCRIPT="focus list; select 20; paste; saveas $work/pasted.syx; quit" "$orvane"

python3 - "$cli" "$work/source.syx" "$work/pasted.syx" <<'PYTHON'
import json, subprocess, sys

def parts(path):
    out = subprocess.run([sys.argv[1], "info", path, "--json"], check=True,
                         capture_output=True, text=True).stdout
    return {p["number"]: p for p in json.loads(out)["parts"]}

source, pasted = parts(sys.argv[2]), parts(sys.argv[3])
if set(source) != {0, 1} or set(pasted) != {20, 21}:
    sys.exit(f"parts {sorted(source)} copied, parts {sorted(pasted)} pasted")
for copied, target in ((0, 20), (1, 21)):
    if pasted[target] != dict(source[copied], number=target):
        sys.exit(f"part {target} is not the copied part {copied}: {pasted[target]}")
print("parts 0 and 1 arrived as parts 20 and 21")
PYTHON
