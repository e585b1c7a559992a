#!/usr/bin/env bash
# How exactly orvane-cli play times its messages, against jack_midi_dump on a JACK server of its
# own (48 kHz, 256-frame periods, 5.3 ms): a 4-beat part at 120 BPM looped 8 times. Prints p99
# and max |error| of each message's time from the first against its ideal time, and how long
# the 8 passes last (ideal 16.000 s).
# Usage: bench/play-timing.sh ORVANE-CLI FIRMWARE-DUMP-FOLDER
# ORVANE_BENCH_JACKD_FLAGS=-S runs the server synchronously; asynchronous (the default), the
# recorder may take a period's messages a period or more later, which shows as whole periods.
set -u
cli=$1 data=$2
work=$(mktemp -d)
export ORVANE_CONFIG_DIR="$work/config"
export JACK_DEFAULT_SERVER="orvane-bench-play-$$"
jackd -n "$JACK_DEFAULT_SERVER" ${ORVANE_BENCH_JACKD_FLAGS:-} --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
server=$!
trap 'kill $recorder $server 2> /dev/null; rm -rf "$work"' EXIT
recorder=
jack_wait -w -t 10 > /dev/null || { echo "jackd does not start"; cat "$work/jackd.log"; exit 1; }
jack_midi_dump -a > "$work/dump.txt" 2> /dev/null &
recorder=$!
for ((i = 0; i < 100; i++)); do jack_lsp | grep -q midi-monitor:input && break; sleep 0.1; done

"$cli" play "$data/B-content.syx" --part 0 --loop --out "JACK midi-monitor:input" 2> /dev/null &
player=$!
sleep 16.6
cpu=$(ps -o time= -p $player)
kill -INT $player
wait $player
sleep 0.3

# Part 00's ticks in one pass (a tick lasts 250 frames at 120 BPM), 384 ticks a pass.
ticks="0 0 48 96 144 173 192 240 288 307 $(printf '383 %.0s' {1..16})"
awk -v ticks="$ticks" -v cpu="$cpu" '
    BEGIN { n = split(ticks, tick, " ") }
    NR == 1 { first = $1 + 0 }
    { frames[NR] = $1 - first }
    END {
        passes = 8
        for (i = 1; i <= passes * n; i++) {
            ideal = (int((i - 1) / n) * 384 + tick[(i - 1) % n + 1]) * 250
            e = frames[i] - ideal; if (e < 0) e = -e
            err[i] = e / 48.0 # ms
        }
        count = passes * n
        # sort the errors for p99
        for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++)
            if (err[j] < err[i]) { t = err[i]; err[i] = err[j]; err[j] = t }
        p99 = err[int(0.99 * count + 0.999)]
        printf "messages: %d in 8 passes, %d recorded\n", count, NR
        printf "p99 |error|: %.3f ms, max |error|: %.3f ms\n", p99, err[count]
        printf "8 passes: %.4f s (ideal 16.0000 s)\n", frames[count + 1] / 48000.0
        printf "player CPU over 16.6 s: %s\n", cpu
    }' "$work/dump.txt"
