#!/usr/bin/env bash
# The device sends its memory over JACK while the window has its input open and no Receive
# runs: the bar above the panes offers it, and Replace this memory takes it byte for byte. Over
# the tests' JACK server, under an X server of its own.
# Usage: jack-dump-bar-test.sh ORVANE ORVANE-CLI MAKE-FULL-DUMP
set -u
orvane=$1
cli=$2
make_dump=$3

if [[ -z ${ORVANE_IN_XVFB:-} ]]; then
    ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
source "$(dirname "$0")/../support/check.sh"
source "$(dirname "$0")/../support/jack-device.sh"
name="orvane-bar-$$"
# The device sends its dump a while after the window connects to it, unasked.
start_device "$name" 2000 "$work/back.syx"
mkdir -p "$work/sent"
cp "$work/full.syx" "$work/sent/"
parts=$("$cli" find "$work/sent" --name "" | wc -l)

window_on_device "$name"
ORVANE_SCRIPT="waitbar; barreplace; saveas $work/window.syx; quit" \
    timeout 180 "$orvane" > "$work/window.out" 2> "$work/window.log"
check "the window ends with status 0" test $? -eq 0
check "the bar offers the whole memory" \
    test "$(cat "$work/window.out")" = "The device sent its memory ($size bytes, $parts parts):"
check "Replace this memory takes what the device sent" cmp -s "$work/full.syx" "$work/window.syx"
check "the device loaded nothing" test ! -e "$work/back.syx"

[[ $failures -eq 0 ]] || { cat "$work/window.out" "$work/window.log" "$work/device.log"; exit 1; }
