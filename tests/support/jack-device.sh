# Shared by the JACK tests, after check.sh: start_device NAME SEND_AFTER_MS SAVED [FLAGS...] makes
# a full memory in $work/full.syx (its size in $size), runs orvane-cli device with it as a JACK
# client NAME that saves what it loads to SAVED, with the further flags given, stops it however
# the test ends, and checks that its ports appear. Needs $cli and $make_dump. The server is
# ./test's own (JACK_DEFAULT_SERVER), else the one the tests' fixture started; a test that cannot
# reach it fails.
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-${ORVANE_TEST_JACK_SERVER:-}}
if [[ "$(jack_wait -c 2> /dev/null)" != running ]]; then
    echo "no JACK server runs: run the test through ctest, or export JACK_DEFAULT_SERVER" >&2
    exit 1
fi
device_pid=
stop_device() {
    [[ -n "$device_pid" ]] && kill "$device_pid" 2> /dev/null && wait "$device_pid" 2> /dev/null
    rm -rf "$work"
}
trap stop_device EXIT
start_device() {
    "$make_dump" "$work/full.syx" > /dev/null || exit 1
    size=$(stat -c %s "$work/full.syx")
    "$cli" device --jack "$1" --memory "$work/full.syx" --send-after "$2" --save-received "$3" \
        "${@:4}" 2> "$work/device.log" &
    device_pid=$!
    check "the device's ports appear" wait_for 10 bash -c "'$cli' ports | grep -q 'JACK $1:out'"
}
# window_on_device NAME: the window's settings, in a folder of the test's own, choose the device
# NAME for both ports; the window runs on the test's X server.
window_on_device() {
    export ORVANE_CONFIG_DIR=$work/config
    mkdir -p "$ORVANE_CONFIG_DIR"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"MidiInDevice"="%s"\n"MidiOutDevice"="%s"\n' \
        "JACK $1:out" "JACK $1:in" > "$ORVANE_CONFIG_DIR/Orvane.reg"
    export QT_QPA_PLATFORM=xcb
}
# again TRIES LOG COMMAND...: runs the command with its standard error in LOG and, as a user
# would, again while it fails because a send said "Send it again." (a loaded server misses
# periods): in LOG for the program's own send, in the device's log for the device's. Every try
# arrives whole or says so; the status is the last try's.
again() {
    local tries=$1 log=$2 status asked try
    shift 2
    for ((try = 1; ; try++)); do
        asked=$(grep -cx "Send it again." "$work/device.log")
        "$@" 2> "$log"
        status=$?
        [[ $status -eq 0 ]] && return 0
        ((try < tries)) || return $status
        grep -qx "Send it again." "$log" ||
            wait_for 5 bash -c "(( \$(grep -cx 'Send it again.' '$work/device.log') > $asked ))" ||
            return $status
        echo "a send did not go out whole (try $try of $tries): again"
    done
}
