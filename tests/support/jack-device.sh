# Shared by the JACK tests, after check.sh: start_device NAME SEND_AFTER_MS SAVED [FLAGS...] makes
# a full memory in $work/full.syx (its size in $size), runs orvane-cli device with it as a JACK
# client NAME that saves what it loads to SAVED, with the further flags given, stops it however
# the test ends, and checks that its ports appear. Needs $cli and $make_dump.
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
