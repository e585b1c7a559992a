#!/usr/bin/env bash
# PipeWire as the tests' JACK server, as a test fixture, headless and without a session manager:
# one dummy driver at 48000 Hz, quantum 1024. start DIR: starts it with DIR (made private) as its
# runtime folder, so no client of the tests reaches a user's own PipeWire, and keeps its PID in
# DIR/pid. stop DIR: stops it by that PID and removes its socket. Clients reach it with
# PIPEWIRE_RUNTIME_DIR and XDG_RUNTIME_DIR set to DIR and PipeWire's libjack on LD_LIBRARY_PATH.
set -u
dir=$2
case $1 in
start)
    rm -rf "$dir"
    mkdir -m 0700 -p "$dir" || exit 1
    cat > "$dir/pipewire.conf" << 'EOF'
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.quantum = 1024
    default.clock.min-quantum = 1024
    default.clock.max-quantum = 1024
}
context.spa-libs = {
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-access }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
]
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = orvane-test-driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
]
EOF
    export PIPEWIRE_RUNTIME_DIR=$dir XDG_RUNTIME_DIR=$dir
    unset PIPEWIRE_REMOTE
    pipewire -c "$dir/pipewire.conf" > "$dir/pipewire.log" 2>&1 &
    echo $! > "$dir/pid"
    for ((i = 0; i < 100; i++)); do
        timeout 5 pw-cli ls Node 2> /dev/null | grep -q orvane-test-driver && exit 0
        kill -0 "$(cat "$dir/pid")" 2> /dev/null || break
        sleep 0.1
    done
    echo "PipeWire does not start:" >&2
    cat "$dir/pipewire.log" >&2
    exit 1
    ;;
stop)
    [[ -s $dir/pid ]] || exit 0
    pid=$(cat "$dir/pid")
    kill "$pid" 2> /dev/null
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    rm -rf "$dir"
    ;;
esac
