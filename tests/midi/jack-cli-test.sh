#!/usr/bin/env bash
# Two processes over a JACK server: orvane-cli device as the MMT-8, orvane-cli receive and send
# against it, over the tests' JACK server.
set -u
cli=$1
make_dump=$2
source "$(dirname "$0")/../support/check.sh"
source "$(dirname "$0")/../support/jack-device.sh"
name="orvane-dev-$$"
start_device "$name" 300 "$work/loaded.syx"
check "the full dump is about 73,000 bytes" test "$size" -gt 72000
if [[ -n ${ORVANE_TEST_JACK_LIBRARY:-} ]]; then
    LD_DEBUG=libs "$cli" ports > /dev/null 2> "$work/libs.log"
    check "the program loads the libjack of the library path" \
        grep -q "calling init: $ORVANE_TEST_JACK_LIBRARY/libjack.so.0$" "$work/libs.log"
fi

again 3 "$work/receive.log" timeout 120 "$cli" receive --in "JACK $name:out" \
    -o "$work/received.syx" --timeout 60
check "receive exits 0" test $? -eq 0
check "receive shows the prompt" grep -q "hold down \[TAPE\] button" "$work/receive.log"
check "receive names the dump" grep -q "^Received Alesis MMT8 sysex $size bytes$" "$work/receive.log"
check "the received dump is byte-exact" cmp -s "$work/full.syx" "$work/received.syx"

again 3 "$work/send.log" timeout 120 "$cli" send --out "JACK $name:in" "$work/full.syx"
check "send exits 0" test $? -eq 0
check "send reports the size" grep -q "^Sent $size bytes$" "$work/send.log"
check "the device loads what was sent" wait_for 20 test -s "$work/loaded.syx"
check "the device's copy is byte-exact" cmp -s "$work/full.syx" "$work/loaded.syx"

# A full memory unpaced, in one buffer: the server's periods carry it in pieces. The device
# that has just loaded a dump hears nothing for a second, as the real one restarts, and would
# lose it whole: a fresh one takes it.
"$cli" device --jack "$name-bulk" --send-after 600000 --save-received "$work/bulk.syx" \
    2> /dev/null &
bulk_pid=$!
wait_for 10 bash -c "'$cli' ports | grep -q 'JACK $name-bulk:in'"
again 3 "$work/unpaced.log" timeout 120 "$cli" send --out "JACK $name-bulk:in" \
    --buffer-size 65535 --buffer-delay 0 --sysex-delay 0 "$work/full.syx"
check "an unpaced send exits 0" test $? -eq 0
check "the device loads the unpaced send" wait_for 20 test -s "$work/bulk.syx"
check "the device holds the unpaced send byte for byte" cmp -s "$work/full.syx" "$work/bulk.syx"
kill "$bulk_pid"
wait "$bulk_pid" 2> /dev/null

timeout 30 "$cli" receive --in "JACK nobody:out" -o "$work/none.syx" --timeout 1 2> "$work/err"
check "a missing port exits 1" test $? -eq 1
check "a missing port is named" grep -q "Can't open device \"JACK nobody:out\"" "$work/err"

# A device whose user never presses the buttons: receive gives up at its time limit.
"$cli" device --jack "$name-idle" --send-after 600000 2> /dev/null &
idle_pid=$!
wait_for 10 bash -c "'$cli' ports | grep -q 'JACK $name-idle:out'"
timeout 30 "$cli" receive --in "JACK $name-idle:out" -o "$work/none.syx" --timeout 1 2> "$work/err"
check "receive times out with status 1" test $? -eq 1
check "the time-out is reported" grep -qx "No dump received within 1 seconds" "$work/err"
check "nothing saved on time-out" test ! -e "$work/none.syx"
kill "$idle_pid"
wait "$idle_pid" 2> /dev/null

# A device whose dump loses 4,000 bytes on the way: receive refuses it and saves nothing.
"$cli" device --jack "$name-lossy" --memory "$work/full.syx" --send-after 300 \
    --drop-bytes 30000,4000 2> /dev/null &
lossy_pid=$!
wait_for 10 bash -c "'$cli' ports | grep -q 'JACK $name-lossy:out'"
timeout 120 "$cli" receive --in "JACK $name-lossy:out" -o "$work/lossy.syx" --timeout 60 \
    --keep-damaged "$work/kept.syx" 2> "$work/err"
check "a damaged reception exits 1" test $? -eq 1
# A loaded server may lose more on the way; what arrived is what the message names.
arrived=$(sed -n 's/^The dump was damaged: \([0-9]*\) bytes arrived and it announces '"$size"'$/\1/p' \
    "$work/err")
check "the damage is reported" test -n "$arrived" -a "${arrived:-0}" -le $((size - 4000))
check "nothing saved of a damaged reception" test ! -e "$work/lossy.syx"
check "--keep-damaged keeps the bytes as they arrived" \
    test "$(stat -c %s "$work/kept.syx" 2> /dev/null)" = "$arrived"
"$cli" resave --salvage "$work/kept.syx" "$work/salvaged.syx" 2> "$work/err"
check "the kept bytes can be salvaged" test $? -eq 0 -a -s "$work/salvaged.syx"
kill "$lossy_pid"
wait "$lossy_pid" 2> /dev/null

[[ $failures -eq 0 ]] || { cat "$work/device.log"; exit 1; }
