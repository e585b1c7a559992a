#!/usr/bin/env bash
# Over a JACK server, with orvane-cli device as the MMT-8: send --verify against a device that
# sends its memory back, faithfully or with a byte changed, and receive --keep-going saving every
# dump that arrives.
set -u
cli=$1
make_dump=$2
source "$(dirname "$0")/../support/check.sh"
source "$(dirname "$0")/../support/jack-device.sh"
name="orvane-back-$$"
# The device sends its memory back after each dump it loads, once it has restarted (after a
# second: what arrives before is lost), and never on its own.
start_device "$name" 600000 "$work/loaded.syx" --send-back 1200
"$cli" init "$work/empty.syx"
others=()
trap 'for p in "${others[@]}"; do kill "$p" 2> /dev/null; done; stop_device' EXIT

# run_send LOG ARGS...: send, again as a user would when a buffer did not go out whole.
run_send() {
    local log=$1 status
    shift
    for attempt in 1 2 3; do
        timeout 120 "$cli" send "$@" > "$log.out" 2> "$log"
        status=$?
        grep -q "Send it again.$" "$log" || return $status
        echo "attempt $attempt: the send did not go out whole; sending again"
    done
    return $status
}

# another_device NAME FLAGS...: one more simulated device, with the full memory.
another_device() {
    local device=$1
    shift
    "$cli" device --jack "$device" --memory "$work/full.syx" "$@" 2> "$work/$device.log" &
    others+=($!)
    check "the ports of $device appear" wait_for 10 bash -c "'$cli' ports | grep -q 'JACK $device:out'"
}

run_send "$work/verify.log" --out "JACK $name:in" --in "JACK $name:out" --verify "$work/empty.syx"
check "send --verify exits 0 when the device holds what was sent" test $? -eq 0
check "send --verify says so" test "$(cat "$work/verify.log.out")" = \
    "The device holds exactly what was sent"
check "send --verify asks for the dump" grep -q "hold down \[TAPE\] button" "$work/verify.log"
check "the device loaded what was sent" cmp -s "$work/empty.syx" "$work/loaded.syx"

# A device whose memory comes back with the first letter of part 00's name changed (image
# offset 540), and one whose current song byte (460) changes, as the real device's does.
another_device "$name-faulty" --send-after 600000 --send-back 300 --change-byte 540
another_device "$name-own" --send-after 600000 --send-back 300 --change-byte 460
run_send "$work/faulty.log" --out "JACK $name-faulty:in" --in "JACK $name-faulty:out" --verify \
    "$work/full.syx"
check "send --verify exits 1 on a difference" test $? -eq 1
check "send --verify names the difference alone" test "$(sed -n '1p;2s/ ".*//p;3s/:.*//p' \
    "$work/faulty.log.out")" = "$(printf '%s\n' "The device holds something else than was sent:" \
        "Part 00" "  name")" -a "$(wc -l < "$work/faulty.log.out")" -eq 3
run_send "$work/own.log" --out "JACK $name-own:in" --in "JACK $name-own:out" --verify \
    "$work/full.syx"
check "the device's own current song is no difference" test $? -eq 0

# The backup station: two dumps come back from the device after sends, a damaged one from a
# lossy device, then Ctrl+C.
mkdir -p "$work/station" "$work/kept"
# Names for the next minute taken already: the dumps get names of their own.
for ((s = 0; s < 60; s++)); do
    taken="$work/station/$(date -d "@$(($(date +%s) + s))" +mmt8-%Y%m%d-%H%M%S).syx"
    echo old > "$taken"
done
"$cli" receive --keep-going --in "JACK $name:out" -o "$work/station" \
    --keep-damaged "$work/kept/damaged.syx" > "$work/station.out" 2> "$work/station.log" &
station=$!
others+=($station)
check "the station asks for a dump" wait_for 10 grep -q "hold down \[TAPE\] button" "$work/station.log"
run_send "$work/send1.log" --out "JACK $name:in" "$work/full.syx"
check "the first send exits 0" test $? -eq 0
saved_count() { [[ $(wc -l < "$work/station.out") -ge $1 ]]; }
check "the first dump is saved" wait_for 30 saved_count 1
run_send "$work/send2.log" --out "JACK $name:in" "$work/empty.syx"
check "the second dump is saved" wait_for 30 saved_count 2
another_device "$name-lossy" --send-after 300 --drop-bytes 30000,4000
port=$(jack_lsp -c | awk -v p="$name:out" '$0 == p { getline; sub(/^ +/, ""); print; exit }')
check "the station's port is found" test -n "$port"
jack_connect "$name-lossy:out" "$port"
check "the damaged dump is reported" wait_for 30 grep -q "^The dump was damaged: " "$work/station.log"
check "the damaged dump is kept apart" wait_for 10 test -s "$work/kept/damaged.syx"
kill -INT "$station"
wait "$station"
check "Ctrl+C ends the station with status 0" test $? -eq 0
check "the station says how many it saved" grep -qx "2 dumps saved" "$work/station.log"

mapfile -t saved < <(sed -n 's/^Saved \(.*\): [0-9]* bytes, [0-9]* parts, [0-9]* songs$/\1/p' \
    "$work/station.out")
check "one line per dump" test "${#saved[@]}" -eq 2 -a "$(wc -l < "$work/station.out")" -eq 2
check "the first dump is what the device loaded" cmp -s "${saved[0]:-none}" "$work/full.syx"
check "the second dump is what the device loaded" cmp -s "${saved[1]:-none}" "$work/empty.syx"
for file in "${saved[@]}"; do
    check "$(basename "$file") is named by its time, clear of the taken names" \
        bash -c "[[ '$(basename "$file")' =~ ^mmt8-[0-9]{8}-[0-9]{6}-[0-9]+\.syx$ ]]"
done
check "no taken name was written over" \
    test "$(for f in "$work"/station/*.syx; do cmp -s "$f" <(echo old) && echo; done | wc -l)" -eq 60
check "nothing else is in the folder" test "$(ls -A "$work/station" | wc -l)" -eq 62

[[ $failures -eq 0 ]] || { cat "$work"/*.log; cat "$work"/*.out; exit 1; }
