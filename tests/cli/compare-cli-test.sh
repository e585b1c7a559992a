#!/usr/bin/env bash
# diff and find on real files: the device's dumps and dumps changed byte by byte in the test.
set -u
cli=$1
dumps=$2
source "$(dirname "$0")/../support/check.sh"

# change IN OUT OFFSET=VALUE... [+COUNT]: the dump with image bytes set, and COUNT bytes of
# leftover memory added behind the last record, as the device's own dumps carry.
change() {
    python3 - "$@" << 'PY'
import sys
src, dst, *edits = sys.argv[1:]
data = open(src, "rb").read()
packed = data[5:-1]
bits = "".join(format(b, "07b") for b in packed)
image = bytearray(int(bits[i:i + 8], 2) for i in range(0, len(bits) - 7, 8))
for edit in edits:
    if edit.startswith("+"):
        image += bytes(range(0x11, 0x11 + int(edit[1:])))
    else:
        at, value = edit.split("=")
        image[int(at)] = int(value, 0)
bits = "".join(format(b, "08b") for b in image)
bits += "0" * (-len(bits) % 7)
out = bytes(int(bits[i:i + 7], 2) for i in range(0, len(bits), 7))
open(dst, "wb").write(data[:5] + out + b"\xf7")
PY
}

[ -d "$dumps" ] || { echo "SKIP: no device dumps at $dumps"; exit 77; }
b=$dumps/B-content.syx
"$cli" init "$work/empty.syx"
"$cli" resave "$b" "$work/resaved.syx"
# What the device changes by itself: the current song, the stale copies of the free memory,
# a stale low byte of an empty pointer entry, and leftover bytes behind the last record.
change "$b" "$work/device.syx" 460=0x05 463=0x12 467=0x34 21=0x77 359=0x42 +7
# Part 00's record starts at 512: its name at 540, its first channel byte (track 8) at 520.
change "$b" "$work/renamed.syx" 540=0x43
change "$b" "$work/setting.syx" 230=0x55
printf 'F0 7E' > "$work/bad.syx"
{ head -c 800 "$b"; printf '\xf7'; } > "$work/cut.syx"

# The exit statuses, as diff(1) has them.
while IFS='|' read -r what status args; do
    # shellcheck disable=SC2086
    "$cli" diff ${args//@/$work} > "$work/out" 2> "$work/err"
    check "diff $what exits $status" test $? -eq "$status"
done << EOF2
of a dump with itself|0|$b $b
of a dump and its resave|0|$b @/resaved.syx
of the device's own bytes|0|$b @/device.syx
of another name|1|$b @/renamed.syx
of a device setting|1|$b @/setting.syx
of another channel|1|$b $dumps/F-channels.syx
of an empty memory|1|@/empty.syx $b
with --json of the same|0|--json $b $b
with --json of a difference|1|$b $dumps/F-channels.syx --json
of a missing file|2|$b @/missing.syx
of a file that is no dump|2|@/bad.syx $b
of a damaged dump|2|$b @/cut.syx
with one file|2|$b
with three files|2|$b $b $b
with an unknown flag|2|$b $b --brief
EOF2

"$cli" diff "$b" "$work/device.syx" > "$work/out"
check "the same prints nothing" test ! -s "$work/out"
"$cli" diff "$b" "$work/renamed.syx" > "$work/out"
check "a name's difference" test "$(cat "$work/out")" = \
    "$(printf 'Part 00 "BASS+LEAD  00"\n  name: "BASS+LEAD  00" -> "CASS+LEAD  00"')"
"$cli" diff "$b" "$work/setting.syx" > "$work/out"
check "a setting's difference" test "$(cat "$work/out")" = "System block: bytes 230 differ"
"$cli" diff "$work/empty.syx" "$b" > "$work/out"
check "a part only in the second" grep -qxF "  only in $b" "$work/out"
"$cli" diff "$b" "$work/cut.syx" 2> "$work/err"
check "a damaged dump is named" grep -qxF "Invalid sysex file: $work/cut.syx" "$work/err"

"$cli" diff --json "$b" "$dumps/F-channels.syx" > "$work/out.json"
check "--json names the channel's difference" python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
track = d["parts"][0]["tracks"][0]
assert d["same"] is False and d["songs"] == [], d
assert d["parts"][0]["number"] == 0 and d["parts"][0]["in"] == "both", d
assert (track["track"], track["firstChannel"], track["secondChannel"]) == (1, 0, 2), track
assert track["added"] + track["removed"] + track["changed"] == 0, track
assert [s["offset"] for s in d["systemBlock"]] == [238], d' "$work/out.json"
"$cli" diff --json "$work/empty.syx" "$b" > "$work/out.json"
check "--json names what only one holds" python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
assert [(p["number"], p["in"], p["secondName"]) for p in d["parts"]] == \
    [(0, "second", "BASS+LEAD  00"), (1, "second", " NO PART NAME")], d
song = d["songs"][0]
assert (song["number"], song["in"], song["secondTempo"], song["secondSteps"]) == \
    (0, "second", 120, 2), song
assert song["steps"] == {"added": 2, "removed": 0, "changed": 0, "firstDifferingStep": 1}, song' \
    "$work/out.json"

# find over a folder of backups built here, one of them damaged and one in a subfolder.
mkdir -p "$work/backups/old"
cp "$b" "$work/backups/b.syx"
cp "$dumps/F-channels.syx" "$work/backups/old/f.SYX"
cp "$dumps/E-large.syx" "$work/empty.syx" "$work/backups/"
cp "$work/renamed.syx" "$work/cut.syx" "$work/backups/old/"
touch -d "2025-03-04 05:06" "$work/backups/b.syx"
date_re='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}'
hits() { sed -E "s|^$work/backups/||; s|, $date_re\$||" "$work/out"; }

"$cli" find "$work/backups" --name lead > "$work/out" 2> "$work/err"
check "find --name exits 0" test $? -eq 0
check "find --name lists the names that hold the text, any case" test "$(hits)" = \
    "$(printf '%s\n' 'b.syx: part 00 "BASS+LEAD  00"' 'old/f.SYX: part 00 "BASS+LEAD  00"' \
        'old/renamed.syx: part 00 "CASS+LEAD  00"')"
check "find names the file's date" grep -qx "$work/backups/b.syx: part 00 \"BASS+LEAD  00\", 2025-03-04 05:06" "$work/out"
check "find names the damaged dump and skips it" \
    test "$(head -n 1 "$work/err")" = "Skipped: Invalid sysex file: $work/backups/old/cut.syx"
"$cli" find "$work/backups" --same-as "$b:1" > "$work/out" 2> /dev/null
check "find --same-as exits 0" test $? -eq 0
check "find --same-as lists the parts that play the same, names and channels aside" \
    test "$(hits)" = "$(printf '%s\n' 'b.syx: part 01 " NO PART NAME"' \
        'old/f.SYX: part 01 " NO PART NAME"' 'old/renamed.syx: part 01 " NO PART NAME"')"
"$cli" find "$work/backups" --same-as "$dumps/F-channels.syx:0" > "$work/out" 2> /dev/null
check "another name and channel play the same" test "$(hits | cut -d: -f1 | tr '\n' ' ')" = \
    "b.syx old/f.SYX old/renamed.syx "

while IFS='|' read -r what status args; do
    # shellcheck disable=SC2086
    "$cli" find ${args//@/$work} > /dev/null 2>&1
    check "find $what exits $status" test $? -eq "$status"
done << EOF2
that finds nothing|1|@/backups --name drums
in two folders|0|@/backups/old $dumps --name LEAD
in a missing folder|2|@/nowhere --name lead
of an empty part|2|@/backups --same-as $b:5
of a part out of range|2|@/backups --same-as $b:100
of a damaged dump|2|@/backups --same-as @/cut.syx:0
without a question|2|@/backups
with both questions|2|@/backups --name a --same-as $b:0
without a folder|2|--name lead
EOF2

[ "$failures" -eq 0 ]
