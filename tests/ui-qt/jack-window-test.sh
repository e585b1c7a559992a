#!/usr/bin/env bash
# The window receives a full memory from orvane-cli device over JACK and sends it back: what
# the device loads is the dump it sent, byte for byte. Over the tests' JACK server, under an X
# server of its own.
# Usage: jack-window-test.sh ORVANE ORVANE-CLI MAKE-FULL-DUMP
set -u
orvane=$1
cli=$2
make_dump=$3

if [[ -z ${ORVANE_IN_XVFB:-} ]]; then
    ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
source "$(dirname "$0")/../support/check.sh"
source "$(dirname "$0")/../support/jack-device.sh"
name="orvane-window-$$"
# The device sends its dump a while after the window connects to it: by then the window's
# Receive waits for it.
start_device "$name" 2000 "$work/back.syx"

window_on_device "$name"
# A failed transfer ends the script with its error on standard error.
run_window() {
    ORVANE_SCRIPT="receive; wait; saveas $work/window.syx; send; wait; status; quit" \
        timeout 180 "$orvane" >&2
}
again 3 "$work/window.log" run_window
check "the window ends with status 0" test $? -eq 0
check "the window saves what it received" cmp -s "$work/full.syx" "$work/window.syx"
check "the window reports the send" grep -qx "Sent $size bytes" "$work/window.log"
check "the device loads what the window sent" wait_for 30 test -s "$work/back.syx"
check "the device's copy is byte-exact" cmp -s "$work/full.syx" "$work/back.syx"

[[ $failures -eq 0 ]] || { cat "$work/window.log" "$work/device.log"; exit 1; }
