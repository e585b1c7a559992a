#!/usr/bin/env bash
# Two copies of orvane-cli at once over the tests' JACK server, both asking for the client name
# "Orvane": each lists every port once and sends through its own port. A second simulated
# device under a name in use is refused.
set -u
cli=$1
make_dump=$2
source "$(dirname "$0")/../support/check.sh"
source "$(dirname "$0")/../support/jack-device.sh"
name="orvane-two-$$"
start_device "$name" 600000 "$work/loaded.syx"

# The first copy keeps its client while it waits for a dump that never comes.
"$cli" receive --in "JACK $name:out" -o "$work/none.syx" --timeout 120 2> "$work/first.log" &
first=$!
trap 'kill "$first" 2> /dev/null; stop_device' EXIT
check "the first copy waits for a dump" wait_for 10 grep -q "hold down" "$work/first.log"
# ports PREFIX: the listing of a second copy, each line with its section, in $work/ports.
ports() {
    "$cli" ports 2> /dev/null | awk '/^Input/ { s = "in" } /^Output/ { s = "out" } { print s $0 }' \
        > "$work/ports"
}
listed() { ports && [[ $(grep -cx "$1" "$work/ports") -eq $2 ]]; }
check "the first copy's ports are listed" wait_for 10 listed "in  JACK Orvane:out" 1
check "a second copy lists each port once" test -z "$(sort "$work/ports" | uniq -d)"
check "a second copy lists the first one's input once" \
    test "$(grep -cx "out  JACK Orvane:in" "$work/ports")" -eq 1

"$make_dump" "$work/small.syx" --size 2270 > /dev/null
again 3 "$work/send.log" timeout 60 "$cli" send --out "JACK $name:in" "$work/small.syx"
check "a second copy's send exits 0" test $? -eq 0
check "the device loads what the second copy sent" wait_for 20 test -s "$work/loaded.syx"
check "the device's copy is byte-exact" cmp -s "$work/small.syx" "$work/loaded.syx"

timeout 30 "$cli" device --jack "$name" --send-after 600000 2> "$work/dup.log"
check "a second device of a name in use exits 1" test $? -eq 1
check "the name in use is the reason" grep -qx \
    "Can't open device \"$name\", error: JACK: another client has this name" "$work/dup.log"

[[ $failures -eq 0 ]] || { cat "$work"/*.log; cat "$work/ports"; exit 1; }
