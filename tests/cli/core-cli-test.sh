#!/usr/bin/env bash
# The command-line tool on real files: init, info, resave, track-dump and its failures.
set -u
cli=$1
dumps=$2
make_dump=$3
sanitized=$4
source "$(dirname "$0")/../support/check.sh"

"$cli" init "$work/empty.syx"
check "init writes 612 bytes" test "$(stat -c %s "$work/empty.syx")" -eq 612
check "init begins with the dump header" \
    test "$(head -c 5 "$work/empty.syx" | od -An -tx1 | tr -d ' \n')" = "f000000e00"
check "init ends with F7" test "$(tail -c 1 "$work/empty.syx" | od -An -tx1 | tr -d ' \n')" = "f7"
check "info on an empty memory" test "$("$cli" info "$work/empty.syx")" = "Memory available: 100%"

"$cli" info "$work/missing.syx" 2> "$work/err"
check "missing file exits 1" test $? -eq 1
check "missing file message names the reason" \
    test "$(cat "$work/err")" = "Can't open file: $work/missing.syx"$'\n'"No such file or directory"

: > "$work/empty-file.syx"
"$cli" info "$work/empty-file.syx" 2> "$work/err"
check "an empty file exits 1" test $? -eq 1
check "an empty file says so" \
    test "$(cat "$work/err")" = "Can't open file: $work/empty-file.syx"$'\n'"The file is empty"

mkfifo "$work/pipe.syx"
timeout 10 "$cli" info "$work/pipe.syx" 2> "$work/err"
check "a named pipe is refused at once" test $? -eq 1
check "a named pipe gets the system's text" \
    test "$(cat "$work/err")" = "Can't open file: $work/pipe.syx"$'\n'"Operation not supported"

printf 'F0 7E' > "$work/bad.syx"
"$cli" info "$work/bad.syx" 2> "$work/err"
check "invalid file exits 1" test $? -eq 1
check "invalid file message" test "$(cat "$work/err")" = "Invalid sysex file: $work/bad.syx"$'\n'"It holds no SysEx message"

"$cli" track-dump "$work/empty.syx" 100 1 2> /dev/null
check "part out of range is a usage error" test $? -eq 2
"$cli" frobnicate 2> /dev/null
check "unknown command is a usage error" test $? -eq 2
check "version" test "$("$cli" --version)" = "orvane-cli 1.10"

if [ -d "$dumps" ]; then
    "$cli" resave "$dumps/B-content.syx" "$work/b.syx"
    check "resave of a device dump loads back the same" \
        test "$("$cli" info --json "$dumps/B-content.syx")" = "$("$cli" info --json "$work/b.syx")"
    "$cli" track-dump "$dumps/B-content.syx" 0 1 > "$work/dump.txt"
    check "track-dump header and first line" \
        test "$(head -n 3 "$work/dump.txt" | tr -d '\r')" = "$(printf 'Time Ch Type Data\n----------------------------\n0000 00 NOTE 3C 64 0031  C3')"
    check "track-dump has Windows line ends" grep -q $'\r$' "$work/dump.txt"

    # A dump cut short and closed again, as a full buffer leaves it: every reader refuses it.
    { head -c 800 "$dumps/B-content.syx"; printf '\xf7'; } > "$work/cut.syx"
    for command in "info" "track-dump @ 0 1" "resave @ $work/out.syx" "export @ --parts 0 -o $work/out.mid" \
        "import @ $work/none.mid --parts 0 -o $work/out.syx" "send"; do
        args=${command//@/$work/cut.syx}
        [[ "$args" == "$command" ]] && args="$command $work/cut.syx"
        "$cli" $args > /dev/null 2> "$work/err"
        check "$command: a damaged dump exits 1" test $? -eq 1
        check "$command: the damage is named" test "$(sed -n 1p "$work/err")" = \
            "Invalid sysex file: $work/cut.syx"
        check "$command: the reason" grep -qx "It is cut short: 801 of the [0-9]* bytes the dump announces" "$work/err"
        check "$command: how to salvage" \
            grep -qx "orvane-cli resave --salvage IN.syx OUT.syx keeps what can be read" "$work/err"
    done
    check "nothing written for a damaged dump" test ! -e "$work/out.syx" -a ! -e "$work/out.mid"
    "$cli" resave --salvage "$work/cut.syx" "$work/salvaged.syx" 2> "$work/err"
    check "resave --salvage exits 0" test $? -eq 0
    check "resave --salvage says why" \
        grep -qx "$work/cut.syx is damaged: It is cut short: 801 of the [0-9]* bytes the dump announces" "$work/err"
    check "resave --salvage lists what it left out" \
        grep -qx "Left out, as empty: part 01; songs 00, 99" "$work/err"
    check "the salvaged part loads" test "$("$cli" info "$work/salvaged.syx" | grep -c '^Part ')" -eq 1
    "$cli" resave --salvage "$dumps/B-content.syx" "$work/sound.syx" 2> "$work/err"
    check "resave --salvage of a sound dump leaves nothing out" test ! -s "$work/err"
else
    check "the device's own dumps are at $dumps" false
fi

# Out of memory: the command says so and fails, at whatever limit the memory runs out.
if [[ "$sanitized" == 1 ]]; then
    echo "skipped: the sanitizer build cannot run under an address-space limit"
else
    "$make_dump" "$work/full.syx" > /dev/null
    # A MIDI file of a million notes: more than the import can hold under the lower limits.
    python3 -c '
import struct, sys
notes = b"".join(b"\x00\x90\x3c\x40\x60\x80\x3c\x00" for _ in range(500000))
track = notes + b"\x00\xff\x2f\x00"
sys.stdout.buffer.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) +
                        b"MTrk" + struct.pack(">I", len(track)) + track)' > "$work/big.mid"
    for command in "info --json $work/full.syx" \
        "import $work/full.syx $work/big.mid --parts 0-20 -o $work/imported.syx"; do
        ran_out=0 aborted=0
        for limit in 7168 8192 10240 12288 16384 20480 24576 32768; do
            # shellcheck disable=SC2086
            (ulimit -v $limit && exec "$cli" $command) > /dev/null 2> "$work/err"
            status=$?
            [[ $status -eq 1 && "$(cat "$work/err")" == "Not enough memory" ]] && ran_out=1
            [[ $status -gt 128 ]] && aborted=1
        done
        check "${command%% *} out of memory ends with the message" test $ran_out -eq 1
        check "${command%% *} out of memory never aborts" test $aborted -eq 0
    done
fi

[ "$failures" -eq 0 ]
