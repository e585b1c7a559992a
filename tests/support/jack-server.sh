#!/usr/bin/env bash
# The JACK server the tests share, as a test fixture. start NAME STATE: when JACK_DEFAULT_SERVER
# names a server (./test runs its own), waits for it and starts nothing; else starts a server
# NAME with the dummy backend and keeps its PID in STATE. stop STATE: stops the server that
# start started, by its PID.
set -u
case $1 in
start)
    name=$2 state=$3
    rm -f "$state"
    if [[ -n ${JACK_DEFAULT_SERVER:-} ]]; then
        jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 > /dev/null ||
            { echo "the JACK server $JACK_DEFAULT_SERVER does not answer" >&2; exit 1; }
        exit 0
    fi
    jackd -n "$name" --no-realtime -d dummy > "$state.log" 2>&1 &
    echo $! > "$state"
    if ! jack_wait -s "$name" -w -t 10 > /dev/null || ! kill -0 "$(cat "$state")" 2> /dev/null; then
        echo "jackd -n $name does not start:" >&2
        cat "$state.log" >&2
        exit 1
    fi
    ;;
stop)
    state=$2
    [[ -s $state ]] || exit 0
    pid=$(cat "$state")
    kill "$pid" 2> /dev/null
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    rm -f "$state" "$state.log"
    ;;
esac
