#!/usr/bin/env bash
# ports, receive and send of orvane-cli against the simulated MMT-8, at wire pace, and the
# memory capacity that send and info check.
set -u
cli=$1
make_dump=$2
source "$(dirname "$0")/../support/check.sh"
sim="Simulated MMT-8"

"$cli" ports > "$work/ports"
check "ports lists the simulated device as input" grep -qx "  $sim" <(sed -n '/^Input/,/^Output/p' "$work/ports")
check "ports lists the simulated device as output" grep -qx "  $sim" <(sed -n '/^Output/,$p' "$work/ports")
check "ports marks the configured port" grep -qx "\* $sim" <("$cli" ports --in "$sim")
mkdir -p "$ORVANE_CONFIG_DIR"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"MidiOutDevice"="%s"\n' "$sim" \
    > "$ORVANE_CONFIG_DIR/Orvane.reg"
check "ports takes the configured port from the settings" \
    grep -qx "\* $sim" <("$cli" ports | sed -n '/^Output/,$p')
check "the settings leave the input unconfigured" grep -qx "  $sim" <("$cli" ports | sed -n '/^Input/,/^Output/p')
rm "$ORVANE_CONFIG_DIR/Orvane.reg"

"$cli" init "$work/init.syx"
timeout 60 "$cli" receive --in "$sim" -o "$work/received.syx" --timeout 30 2> "$work/log"
check "receive exits 0" test $? -eq 0
check "receive prints the prompt first" grep -q "^To start MIDI dump transfer on Alesis MMT8 hold down \[TAPE\] button, press and release \[PAGE DOWN\], then press \[RECORD\] ...$" <(head -1 "$work/log")
check "receive names the dump" grep -qx "Received Alesis MMT8 sysex 612 bytes" "$work/log"
check "the simulated device holds the init data" cmp -s "$work/init.syx" "$work/received.syx"

timeout 10 "$cli" receive --in "$sim" -o "$work/no/such/folder/x.syx" --timeout 30 2> "$work/err"
check "receive into a missing folder exits 1" test $? -eq 1
check "receive into a missing folder fails before it waits" test "$(cat "$work/err")" = \
    "Can't open file \"$work/no/such/folder/x.syx\": No such file or directory"

"$cli" receive -o "$work/none.syx" 2> "$work/err"
check "receive with no port exits 1" test $? -eq 1
check "receive with no port says so" test "$(cat "$work/err")" = "Midi Input device is not open"
"$cli" receive --in "UM-ONE" -o "$work/none.syx" 2> "$work/err"
check "receive from a missing port exits 1" test $? -eq 1
check "receive from a missing port names it" grep -q '^Can'"'"'t open device "UM-ONE", error: ' "$work/err"
if [[ ! -e /dev/snd/seq ]]; then
    "$cli" receive --in "ALSA UM-ONE:UM-ONE MIDI 1" -o "$work/none.syx" 2> "$work/err"
    check "receive from ALSA without a sequencer exits 1" test $? -eq 1
    check "the ALSA reason is shown" test "$(head -1 "$work/err")" = \
        "Can't open device \"ALSA UM-ONE:UM-ONE MIDI 1\", error: ALSA sequencer: No such file or directory"
fi
"$cli" receive --in "$sim" 2> /dev/null
check "receive without -o is a usage error" test $? -eq 2
check "nothing saved on failure" test ! -e "$work/none.syx"

timeout 60 "$cli" send --out "$sim" "$work/init.syx" 2> "$work/log"
check "send exits 0" test $? -eq 0
check "send shows its size" grep -qx "Sending 612 bytes" "$work/log"
check "send reports the end" grep -qx "Sent 612 bytes" "$work/log"
"$cli" send "$work/init.syx" 2> "$work/err"
check "send with no port exits 1" test $? -eq 1
check "send with no port says so" test "$(cat "$work/err")" = "Midi Output device is not open"
# The device needs 80 of its 64256 bytes free.
over_text="Size 64177 bytes, exceeds Alesis MMT8 memory capacity by 1 bytes"
"$make_dump" "$work/over.syx" --size 64177 > /dev/null
"$cli" send --out "$sim" "$work/over.syx" 2> "$work/err"
check "send above capacity exits 1" test $? -eq 1
check "send above capacity names size and excess" test "$(cat "$work/err")" = "$over_text"
check "info above capacity says so" test "$("$cli" info "$work/over.syx" | head -1)" = "$over_text"
check "info --json above capacity says so" \
    grep -qF "\"memoryText\": \"$over_text\"" <("$cli" info --json "$work/over.syx")
"$make_dump" "$work/full.syx" --size 64176 > /dev/null
check "info at capacity" test "$("$cli" info "$work/full.syx" | head -1)" = "Memory available: 0%"
"$cli" send --out "$sim" --buffer-size 10 "$work/init.syx" 2> /dev/null
check "a buffer size below 64 is a usage error" test $? -eq 2
"$cli" send --out "$sim" --sysex-delay 1001 "$work/init.syx" 2> /dev/null
check "a sysex delay above 1000 is a usage error" test $? -eq 2
"$cli" send --out "$sim" "$work/missing.syx" 2> "$work/err"
check "send of a missing file exits 1" test $? -eq 1

# Ctrl+C during a send at wire pace (a full memory takes about 23 s): it ends the send at once.
"$cli" send --out "$sim" "$work/full.syx" 2> "$work/err" &
sender=$!
wait_for 10 grep -q "^Sending " "$work/err"
kill -INT "$sender"
wait "$sender"
check "an interrupted send exits 1" test $? -eq 1
check "an interrupted send says so" grep -qx "Sending cancelled" "$work/err"

JACK_DEFAULT_SERVER=orvane-no-such-server "$cli" ports > /dev/null 2> "$work/err"
check "ports tells why JACK lists no ports" grep -qx "JACK: the JACK server is not running" "$work/err"

"$cli" device 2> /dev/null
check "device without --jack is a usage error" test $? -eq 2
JACK_DEFAULT_SERVER=orvane-no-such-server timeout 30 "$cli" device --jack orvane-x 2> "$work/err"
check "device without a JACK server exits 1" test $? -eq 1
check "device without a JACK server says why" test "$(cat "$work/err")" = \
    "Can't open device \"orvane-x\", error: JACK: the JACK server is not running"

exit $((failures != 0))
