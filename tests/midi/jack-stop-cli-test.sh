#!/usr/bin/env bash
# A JACK server of the test's own stops under orvane-cli device and receive: both end with a
# message.
set -u
cli=$1
source "$(dirname "$0")/../support/check.sh"
export JACK_DEFAULT_SERVER="orvane-stop-$$" PIPEWIRE_RUNTIME_DIR=$work XDG_RUNTIME_DIR=$work
unset PIPEWIRE_REMOTE
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy > "$work/jackd.log" 2>&1 &
server=$!
trap 'kill $server 2> /dev/null; rm -rf "$work"' EXIT
wait_for 30 bash -c '[[ "$(jack_wait -c 2> /dev/null)" == running ]]' ||
    { echo "jackd does not start:"; cat "$work/jackd.log"; exit 1; }

"$cli" device --jack orvane-mmt8 --send-after 600000 2> "$work/device.log" &
device=$!
wait_for 10 bash -c "'$cli' ports | grep -q 'JACK orvane-mmt8:out'"
"$cli" receive --in "JACK orvane-mmt8:out" -o "$work/r.syx" 2> "$work/receive.log" &
receiver=$!
wait_for 10 grep -q "hold down" "$work/receive.log"
kill "$server"
wait "$server"
timeout 20 tail --pid="$receiver" -f /dev/null
wait "$receiver"
check "receive ends with status 1" test $? -eq 1
check "receive says the server stopped" \
    grep -qx "The MIDI input stopped, error: JACK: the JACK server has stopped" "$work/receive.log"
check "nothing saved" test ! -e "$work/r.syx"
timeout 20 tail --pid="$device" -f /dev/null
wait "$device"
check "device ends with status 1" test $? -eq 1
check "device says the server stopped" grep -qx "The JACK server has stopped" "$work/device.log"

[ "$failures" -eq 0 ]
