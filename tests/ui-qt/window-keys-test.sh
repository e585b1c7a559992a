#!/usr/bin/env bash
# Real key presses on a real X server: a row of another list is never acted on, a message
# never hides the memory warning, the File menu's letters and the desktop's keys work. Needs
# the JACK server the tests run for the send.
# Usage: window-keys-test.sh ORVANE ORVANE-CLI MAKE-FULL-DUMP
set -u
orvane=$1
cli=$2
make_dump=$3

if [[ -z ${ORVANE_IN_XVFB:-} ]]; then
    ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi
source "$(dirname "$0")/../support/check.sh"
source "$(dirname "$0")/../support/jack-device.sh"
name="orvane-keys-$$"
start_device "$name" 600000 "$work/back.syx"

mkdir -p "$ORVANE_CONFIG_DIR"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"MidiOutDevice"="%s"\n' \
    "JACK $name:in" > "$ORVANE_CONFIG_DIR/Orvane.reg"
export QT_QPA_PLATFORM=xcb

# A memory exactly at the device's capacity whose part 05 holds one note: one more song step
# makes it too large.
printf 'MThd\0\0\0\6\0\1\0\2\0\140MTrk\0\0\0\4\0\377\57\0MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0' \
    > "$work/note.mid"
size_of() { "$cli" info "$1" --json | python3 -c 'import json, sys; print(json.load(sys.stdin)["size"])'; }
"$cli" init "$work/empty.syx"
"$cli" import "$work/empty.syx" "$work/note.mid" --parts 5 -o "$work/five.syx" > /dev/null
note=$(($(size_of "$work/five.syx") - $(size_of "$work/empty.syx")))
"$make_dump" "$work/big.syx" --size $((64176 - note)) > /dev/null
"$cli" import "$work/big.syx" "$work/note.mid" --parts 5 -o "$work/start.syx" > /dev/null
check "the memory starts at the capacity" test "$(size_of "$work/start.syx")" -eq 64176

# The window prints what its status bar shows each time the test has sent a round of keys.
run_window() {
    coproc WINDOW { ORVANE_SCRIPT=$1 timeout 180 "$orvane" "$2" 2>> "$work/window.log"; echo "exit $?"; }
    read -r -t 60 line <&"${WINDOW[0]}"
    window=$(xdotool search --sync --name '^Orvane - ')
    xdotool windowfocus --sync "$window"
}
# The window's next line, shown in the log.
next_line() {
    line=
    read -r -t 120 line <&"${WINDOW[0]}"
    echo "window: $line" >&2
    echo "$line"
}
keys() { xdotool key --delay 30 "$@"; }
# Without a window manager nobody gives the focus back when a dialog closes.
refocus() { xdotool windowfocus --sync "$window"; }

run_window "say ready; waitfor $work/go1; memory; waitfor $work/go2; memory; waitfor $work/end" \
    "$work/start.syx"
# Send, then a step added to song 00: the memory is too large at once.
keys ctrl+e
touch "$work/go1"
check "after the send its message shows" test "$(next_line)" = "Sent $(stat -c %s "$work/start.syx") bytes"
refocus
keys Down Right Down Tab Insert
touch "$work/go2"
over=$(next_line)
check "an edit over the capacity shows the warning, not the message" \
    test "${over#(warning) Size * bytes, exceeds Alesis MMT8 memory capacity by }" != "$over"
# The main keyboard's + and - change the step's part.
keys Home plus plus minus
# Song 05 picked in the songs list, then the parts list: Del acts on part 00, the row that
# Tab selects, not on part 05.
keys Tab Up Tab Down Down Down Down Down Tab Up Tab Delete
# Save As by Ctrl+Shift+S, then Ctrl+Q.
keys ctrl+shift+s
dialog=$(timeout 30 xdotool search --sync --name '^Save As$')
xdotool windowfocus --sync "$dialog"
keys ctrl+a
xdotool type --delay 20 "$work/after.syx"
keys Return
check "the file is saved" wait_for 30 test -s "$work/after.syx"
refocus
keys ctrl+q
check "Ctrl+Q quits" test "$(next_line)" = "exit 0"
python3 - "$cli" "$work/after.syx" <<'PYTHON' || failures=$((failures + 1))
import json, subprocess, sys
out = subprocess.run([sys.argv[1], "info", sys.argv[2], "--json"], check=True,
                     capture_output=True, text=True).stdout
memory = json.loads(out)
parts = {p["number"] for p in memory["parts"]}
steps = {s["number"]: s.get("steps") for s in memory["songs"]}
if parts != {5}:
    sys.exit(f"parts kept: {sorted(parts)}; part 00 should be deleted and part 05 kept")
print("ok: Del deleted part 00 and kept part 05")
if steps != {0: [{"part": 1, "mask": 255}]}:
    sys.exit(f"song steps: {steps}; + + - should have left part 01 in song 00's step")
print("ok: + and - changed the step's part")
PYTHON

# Alt+F, X: Exit, as the File menu's only x.
run_window "say ready; waitfor $work/never" "$work/after.syx"
keys alt+f x
check "Alt+F X exits" test "$(next_line)" = "exit 0"

[[ $failures -eq 0 ]] || { cat "$work/window.log"; exit 1; }
