#!/usr/bin/env bash
# The MIDI file commands on real files: midi-dump, export, import and their failures.
set -u
cli=$1
dumps=$2
source "$(dirname "$0")/../support/check.sh"

# A small format-0 file: name "Demo", marker "Intro", a note on channel 1 and one on channel 10.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\x24\0\xff\3\4Demo\0\xff\6\5Intro\0\x90\x3c\x64\0\x99\x24\x50\x60\x80\x3c\x40\0\x89\x24\x40\0\xff\x2f\0' \
    > "$work/demo.mid"

"$cli" midi-dump "$work/demo.mid" > "$work/dump.txt"
check "midi-dump exits 0" test $? -eq 0
check "midi-dump begins with the file line" \
    test "$(head -n 2 "$work/dump.txt" | tr -d '\r')" = "$(printf '\nDumping file: %s' "$work/demo.mid")"
check "midi-dump lists the header" grep -q $'^Ticks per quarter note: 96\r$' "$work/dump.txt"
check "midi-dump lists the marker" grep -q $'^00000000 Meta Event 06   Marker: Intro\r$' "$work/dump.txt"
check "midi-dump lists the note" grep -q '^00000060 Midi 80 3C 40   Note off ' "$work/dump.txt"
check "midi-dump writes no zero byte" test "$(tr -cd '\0' < "$work/dump.txt" | wc -c)" -eq 0

# Timed in SMPTE frames: 25 frames per second, 40 ticks per frame.
printf 'MThd\0\0\0\6\0\0\0\1\xe7\x28MTrk\0\0\0\4\0\xff\x2f\0' > "$work/smpte.mid"
"$cli" midi-dump "$work/smpte.mid" > "$work/dump.txt"
check "midi-dump names the frames per second" grep -q $'^Frames per second: 25\r$' "$work/dump.txt"
check "midi-dump names the ticks per frame" grep -q $'^Ticks per frame: 40\r$' "$work/dump.txt"

"$cli" midi-dump "$work/missing.mid" 2> "$work/err"
check "midi-dump of a missing file exits 1" test $? -eq 1
check "midi-dump missing file message" \
    test "$(cat "$work/err")" = "Can't open file \"$work/missing.mid\": No such file or directory"

printf 'Just some text, not a MIDI file.\n' > "$work/text.mid"
"$cli" midi-dump "$work/text.mid" > "$work/dump.txt" 2> "$work/err"
check "midi-dump of a text file exits 1" test $? -eq 1
check "midi-dump of a text file says so" test "$(cat "$work/err")" = "Not a Standard MIDI File"
check "midi-dump of a text file lists no header" test "$(grep -c Header "$work/dump.txt")" -eq 0
head -c 40 "$work/demo.mid" > "$work/cut.mid"
"$cli" midi-dump "$work/cut.mid" > "$work/dump.txt" 2> "$work/err"
check "midi-dump of a cut file exits 1" test $? -eq 1
check "midi-dump of a cut file lists what it read" grep -q 'Marker: Intro' "$work/dump.txt"
check "midi-dump of a cut file says where" \
    test "$(cat "$work/err")" = "The file ends early: track 1 is cut short"

printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\x0c\0\x90\x3c\x64\0\xff\x2f\0\0\x80\x3c\x40' > "$work/after.mid"
"$cli" midi-dump "$work/after.mid" > "$work/dump.txt" 2> "$work/err"
check "midi-dump of a track going on after its end exits 0" test $? -eq 0
check "midi-dump stops at the End of Track" test "$(grep -c 'Note off' "$work/dump.txt")" -eq 0
check "midi-dump says what it left out" \
    test "$(cat "$work/err")" = "Track 1 goes on after its End of Track: the rest is left out"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\x0b\0\xff\3\1N\0\x3c\x40\0\xff\x2f\0' > "$work/nostatus.mid"
"$cli" midi-dump "$work/nostatus.mid" > "$work/dump.txt" 2> "$work/err"
check "midi-dump of a data byte without status exits 1" test $? -eq 1
check "midi-dump lists what it read before" grep -q 'Name: N' "$work/dump.txt"
check "midi-dump names the damage" \
    test "$(cat "$work/err")" = "The file is damaged: track 1 has a data byte where a status byte must be"

"$cli" init "$work/empty.syx"
for bad in text cut nostatus; do
    "$cli" import "$work/empty.syx" "$work/$bad.mid" --part 4 -o "$work/bad.syx" > /dev/null 2> "$work/err"
    check "import of a $bad file exits 1" test $? -eq 1
    check "import of a $bad file names the reason" grep -q -e '^Not a' -e '^The file ends early' -e '^The file is damaged' "$work/err"
    check "import of a $bad file writes nothing" test ! -e "$work/bad.syx"
done
printf 'MThd\0\0\0\6\0\1\0\0\0\140' > "$work/none.mid"
"$cli" import "$work/empty.syx" "$work/none.mid" --part 4 -o "$work/bad.syx" > /dev/null 2> "$work/err"
check "import of a file with nothing to import exits 1" test $? -eq 1
check "import of nothing says so" test "$(cat "$work/err")" = "The file holds nothing to import"
check "import of nothing writes nothing" test ! -e "$work/bad.syx"
"$cli" import "$work/empty.syx" "$work/demo.mid" --part 4 -o "$work/one.syx" > "$work/out"
check "import exits 0" test $? -eq 0
check "import tells the assignment" test "$(cat "$work/out")" = "$(printf 'File track 2 "Track 2" -> device track 1\nFile track 3 "Track 3" -> device track 2')"
check "import fills the part" grep -q '^Part 04 "Demo": 1 beats' <("$cli" info "$work/one.syx")

"$cli" import "$work/empty.syx" "$work/demo.mid" --part 4 --tracks 2 -o "$work/few.syx" \
    > "$work/out" 2> "$work/err"
check "import with too few device tracks exits 0" test $? -eq 0
check "import names the file track left out" test "$(cat "$work/err")" = "file track 3 has no device track"

"$cli" import "$work/empty.syx" "$work/demo.mid" --part 4 --no-explode --assign 1=3 \
    -o "$work/two.syx" > "$work/out"
check "import with an assignment" test "$(cat "$work/out")" = 'File track 1 "Demo" -> device track 3'
check "assigned track holds both notes" grep -q '^  Track 3: channel Unchanged, 2 events' \
    <("$cli" info "$work/two.syx")

"$cli" import "$work/empty.syx" "$work/demo.mid" --parts 4,5 -o "$work/m.syx" > /dev/null
check "markers name the parts" grep -q '^Part 04 "Intro"' <("$cli" info "$work/m.syx")
"$cli" import "$work/empty.syx" "$work/demo.mid" --parts 4,5 --no-markers -o "$work/m.syx" > /dev/null
check "without markers the file goes whole into the first part" \
    test "$("$cli" info "$work/m.syx" | grep -c '^Part ')" -eq 1
check "without markers the part takes the file's name" grep -q '^Part 04 "Demo"' <("$cli" info "$work/m.syx")
"$cli" import "$work/empty.syx" "$work/demo.mid" --part 4 --tracks "" -o "$work/x.syx" 2> "$work/err"
check "no tracks exits 1" test $? -eq 1
check "no tracks message" test "$(cat "$work/err")" = "No tracks selected."
"$cli" import "$work/empty.syx" "$work/demo.mid" --song 0 -o "$work/x.syx" 2> "$work/err"
check "song without steps exits 1" test $? -eq 1
check "song without steps message" \
    test "$(cat "$work/err")" = "Song 00 has no steps, so there is no part to import into."
check "nothing written on failure" test ! -e "$work/x.syx"
"$cli" import "$work/empty.syx" "$work/demo.mid" --songs 0,1 -o "$work/x.syx" 2> "$work/err"
check "songs without steps exit 1" test $? -eq 1
check "songs without steps: the first is named" \
    test "$(cat "$work/err")" = "Song 00 has no steps, so there is no part to import into."
"$cli" import "$work/empty.syx" "$work/demo.mid" --part 4 --assign 9=1 -o "$work/x.syx" 2> /dev/null
check "assignment of a missing track exits 1" test $? -eq 1
"$cli" import "$work/empty.syx" "$work/demo.mid" --part 4 --assign 1=9 -o "$work/x.syx" 2> /dev/null
check "device track out of range is a usage error" test $? -eq 2
"$cli" export "$work/empty.syx" --part 1 --songs 0 -o "$work/x.mid" 2> /dev/null
check "two selections are a usage error" test $? -eq 2
"$cli" export "$work/empty.syx" --parts 0-3 -o "$work/x.mid"
check "export of empty parts writes the conductor track only" \
    grep -q $'^Number of tracks: 1\r$' <("$cli" midi-dump "$work/x.mid")
"$cli" export "$work/empty.syx" --songs 0-99 -o "$work/y.mid" 2> "$work/err"
check "export of no song says so" test "$(cat "$work/err")" = "No parts selected."

"$cli" export "$work/one.syx" --part 4 -o "$work/back.mid"
check "export exits 0" test $? -eq 0
"$cli" midi-dump "$work/back.mid" > "$work/back.txt"
check "exported file is format 1 at 96 ticks" \
    test "$(grep -c -e $'^SMF type: 1\r$' -e $'^Ticks per quarter note: 96\r$' "$work/back.txt")" -eq 2
check "exported conductor carries the part's name" grep -q $'Name: Demo\r$' "$work/back.txt"
"$cli" export "$work/one.syx" --part 4 -o "$work/no/such/dir/x.mid" 2> "$work/err"
check "export to a missing folder exits 1" test $? -eq 1
check "export failure message" grep -q "^Can't open file \"$work/no/such/dir/x.mid\": " "$work/err"

if [ -d "$dumps" ]; then
    "$cli" export "$dumps/B-content.syx" --songs 0 -o "$work/song.mid"
    check "song export" test $? -eq 0
    "$cli" import "$work/empty.syx" "$work/song.mid" --parts 0,1 --assign 2=1,3=2 \
        -o "$work/song.syx" > /dev/null
    check "song re-import gives the device's parts back" \
        test "$("$cli" info "$dumps/B-content.syx" | grep -E '^  Track|beats' | sed 's/, [0-9]* bytes//;s/"[^"]*"//')" = \
        "$("$cli" info "$work/song.syx" | grep -E '^  Track|beats' | sed 's/, [0-9]* bytes//;s/"[^"]*"//')"
    "$cli" export "$dumps/F-channels.syx" --part 0 --tracks 1 -o "$work/ch.mid"
    check "channel prefix written" grep -q $'MIDI Channel: 1\r$' <("$cli" midi-dump "$work/ch.mid")
else
    check "the device's own dumps are at $dumps" false
fi

[ "$failures" -eq 0 ]
