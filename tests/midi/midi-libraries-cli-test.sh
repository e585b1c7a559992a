#!/usr/bin/env bash
# The MIDI libraries are opened only by the commands that use MIDI: the core commands run where
# libjack and libasound are missing or broken, and a MIDI thread that cannot start is reported.
set -u
cli=$1
make_dump=$2
sanitized=$3
source "$(dirname "$0")/../support/check.sh"
"$make_dump" "$work/full.syx" > /dev/null

needed=$(readelf -d "$cli" | grep NEEDED)
check "the program does not name libjack" test -z "$(grep libjack <<< "$needed")"
check "the program does not name libasound" test -z "$(grep libasound <<< "$needed")"

# Files that are no libraries at all, found first on the library path.
mkdir "$work/broken"
echo "not a library" > "$work/broken/libjack.so.0"
echo "not a library" > "$work/broken/libasound.so.2"
LD_LIBRARY_PATH="$work/broken" "$cli" info "$work/full.syx" > "$work/info" 2> "$work/err"
check "info runs beside broken MIDI libraries" test $? -eq 0
check "info prints the dump's memory" grep -q "Memory" "$work/info"
check "info says nothing of MIDI" test ! -s "$work/err"
LD_LIBRARY_PATH="$work/broken" "$cli" ports > /dev/null 2> "$work/err"
check "ports still lists beside broken libraries" test $? -eq 0
check "ports says why JACK is missing" grep -q "^JACK: the JACK library can't be loaded: " "$work/err"
check "ports says why ALSA is missing" \
    grep -q "^ALSA sequencer: the ALSA library can't be loaded: " "$work/err"

if [[ "$sanitized" == 1 ]]; then
    echo "skipped: the sanitizer build cannot run under an address-space limit"
else
    (ulimit -v 9216 && exec "$cli" info "$work/full.syx") > /dev/null 2> "$work/err"
    check "info runs in 9 MB of address space" test $? -eq 0
    # Somewhere between these limits the program starts but a thread's stack does not fit.
    for command in "ports" "receive --in Nowhere -o $work/r.syx --timeout 1" \
        "send --out Nowhere $work/full.syx"; do
        told=0 aborted=0
        for ((limit = 8192; limit <= 49152; limit += 2048)); do
            # shellcheck disable=SC2086
            (ulimit -v $limit && exec "$cli" $command) > /dev/null 2> "$work/err"
            status=$?
            grep -q "^Can't start the MIDI thread: " "$work/err" && [[ $status -eq 1 ]] && told=1
            [[ $status -gt 128 ]] || grep -q "terminate called" "$work/err" && aborted=1
        done
        check "${command%% *} says when a MIDI thread cannot start" test $told -eq 1
        check "${command%% *} never aborts for want of memory" test $aborted -eq 0
    done
fi

[ "$failures" -eq 0 ]
