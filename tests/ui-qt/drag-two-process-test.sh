#!/usr/bin/env bash
# Tracks dragged from one running orvane and dropped on another's list: a real drag between
# processes, on an X server of the test's own, with the pointer moved as a hand would.
# Usage: drag-two-process-test.sh ORVANE ORVANE-CLI
set -euo pipefail
orvane=$1
cli=$2

if [[ -z ${ORVANE_IN_XVFB:-} ]]; then
    ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x900x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
source_pid=
target_pid=
cleanup() {
    if [[ -n $source_pid ]]; then kill "$source_pid" 2>/dev/null || true; fi
    if [[ -n $target_pid ]]; then kill "$target_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
export ORVANE_CONFIG_DIR=$work/config
mkdir -p "$ORVANE_CONFIG_DIR"
export QT_QPA_PLATFORM=xcb

# Both memories' part 0 holds a note on tracks 1 and 2: a file of two note tracks imported there.
printf 'MThd\0\0\0\6\0\1\0\3\0\140MTrk\0\0\0\4\0\377\57\0MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0MTrk\0\0\0\14\0\221\100\144\140\201\100\0\0\377\57\0' \
    > "$work/notes.mid"
"$cli" init "$work/empty.syx"
"$cli" import "$work/empty.syx" "$work/notes.mid" --parts 0 -o "$work/source.syx" > /dev/null
cp "$work/source.syx" "$work/target.syx"

# Waits for a line of an orvane's output that matches; fails after a minute.
wait_line() {
    local file=$1 pattern=$2
    for _ in $(seq 1 600); do
        if grep -Eq "$pattern" "$file"; then
            grep -E "$pattern" "$file" | tail -n 1
            return 0
        fi
        sleep 0.1
    done
    echo "an orvane ended or hung: $(cat "$file")" >&2
    return 1
}

ORVANE_SCRIPT="resize 700 600; node part 0; focus list; select 0,1; say ready; waitfor $work/placed; where 0" \
    "$orvane" "$work/source.syx" > "$work/source.out" 2>&1 &
source_pid=$!
ORVANE_SCRIPT="resize 700 600; node part 0; focus list; say ready; waitfor $work/placed; where 5; waitedit; saveas $work/dropped.syx; quit" \
    "$orvane" "$work/target.syx" > "$work/target.out" 2>&1 &
target_pid=$!
wait_line "$work/source.out" '^ready$' > /dev/null
wait_line "$work/target.out" '^ready$' > /dev/null

# Side by side, so that the pointer crosses from one window into the other.
xdotool windowmove --sync "$(xdotool search --name '^Orvane - source.syx')" 0 0
xdotool windowmove --sync "$(xdotool search --name '^Orvane - target.syx')" 800 0
touch "$work/placed"
read -r from_x from_y < <(wait_line "$work/source.out" '^[0-9]+ [0-9]+$')
read -r to_x to_y < <(wait_line "$work/target.out" '^[0-9]+ [0-9]+$')

xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
for step in $(seq 1 20); do
    xdotool mousemove --sync $((from_x + (to_x - from_x) * step / 20)) \
        $((from_y + (to_y - from_y) * step / 20))
    sleep 0.05
done
sleep 0.3
xdotool mousemove "$to_x" "$to_y"
sleep 0.3
xdotool mouseup 1
if ! timeout 150 tail --pid="$target_pid" -f /dev/null; then
    echo "the target orvane did not end" >&2
    exit 1
fi
target_pid=

# Tracks 1 and 2 of part 0 arrived as tracks 6 and 7 of the other memory's part 0.
"$cli" info "$work/dropped.syx" > "$work/dropped.txt"
for check in "Track 6: .* 1 events" "Track 7: .* 1 events" "Track 3: .* 0 events" "Track 8: .* 0 events"; do
    if ! grep -q "$check" "$work/dropped.txt"; then
        echo "dropped memory lacks \"$check\":" >&2
        cat "$work/dropped.txt" >&2
        exit 1
    fi
done
echo "tracks 1 and 2 dragged to another orvane arrived as tracks 6 and 7"
