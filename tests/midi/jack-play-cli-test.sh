#!/usr/bin/env bash
# orvane-cli play against a recorder of JACK's own (jack_midi_dump) on a server of the test's
# own: the messages in order, none lost or doubled, no note left sounding, the length right.
set -u
cli=$1 data=$2
source "$(dirname "$0")/../support/check.sh"
export JACK_DEFAULT_SERVER="orvane-play-$$"
# Synchronous: the recorder takes each period's messages in that period, so the server's own
# scheduling does not shift them.
jackd -S -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
server=$!
trap 'kill $recorder $server 2> /dev/null; rm -rf "$work"' EXIT
recorder=
wait_for 30 bash -c '[[ "$(jack_wait -c 2> /dev/null)" == running ]]' ||
    { echo "jackd does not start:"; cat "$work/jackd.log"; exit 1; }

# Records into FILE until stopped; the bytes of each message and its frame.
record() {
    jack_midi_dump -a > "$1" 2> /dev/null &
    recorder=$!
    wait_for 10 bash -c "jack_lsp | grep -q midi-monitor:input"
}
# Every note-on ended by a note-off on its channel and pitch, in order.
no_stuck_notes() {
    awk '{ kind = substr($2, 1, 1); k = substr($2, 2, 1) " " $3 }
         kind == "9" && $4 != "00" { on[k]++; next }
         kind == "8" || kind == "9" { if (on[k] > 0) on[k]-- }
         END { for (k in on) if (on[k]) exit 1 }' "$1"
}

record "$work/once.txt"
"$cli" play "$data/B-content.syx" --part 0 --out "JACK midi-monitor:input" 2> "$work/play.log"
check "play ends with status 0" test $? -eq 0
sleep 0.3
kill $recorder
# Part 00: its ten messages, the sustain offs on all channels, All Notes Off on its two.
{
    printf '%s\n' "90 3c 64" "91 30 6e" "80 3c 40" "90 40 5a" "80 40 40" "81 30 40" "90 43 50" \
        "80 43 40" "e1 00 50" "e1 00 40"
    for c in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do echo "b$c 40 00"; done
    printf '%s\n' "b0 7b 00" "b1 7b 00"
} > "$work/expected.txt"
awk '{ print $2, $3, $4 }' "$work/once.txt" > "$work/bytes.txt"
check "every message once, in order" diff "$work/expected.txt" "$work/bytes.txt"
check "no note left sounding" no_stuck_notes "$work/once.txt"
# 4 beats at 120 BPM: 2 s, 96000 frames, from the first message to All Notes Off.
check "it lasts 2 s within 2 %" awk 'NR == 1 { first = $1 + 0 } { last = $1 + 0 }
    END { d = last - first; exit !(d > 94080 && d < 97920) }' "$work/once.txt"

record "$work/stopped.txt"
"$cli" play "$data/B-content.syx" --part 0 --loop --out "JACK midi-monitor:input" \
    2> "$work/loop.log" &
player=$!
sleep 3
kill -INT $player
wait $player
check "Ctrl+C ends play with status 0" test $? -eq 0
sleep 0.3
kill $recorder
check "nothing sounds after Ctrl+C" no_stuck_notes "$work/stopped.txt"
check "the last messages are All Notes Off" bash -c \
    "tail -2 '$work/stopped.txt' | awk '{ print \$2, \$3 }' | tr '\n' ' ' | grep -qx 'b0 7b b1 7b '"
check "the second pass follows the first" bash -c \
    "[ \$(grep -c '^ *[0-9]*: 90 3c 64' '$work/stopped.txt') -ge 2 ]"

[ "$failures" -eq 0 ]
