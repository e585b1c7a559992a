#!/usr/bin/env bash
# orvane-cli settings: the file's place, the values it shows, and the file it leaves behind.
set -u
cli=$1
source "$(dirname "$0")/../support/check.sh"

export ORVANE_CONFIG_DIR="$work/own"
out=$("$cli" settings)
check "settings exits 0" test $? -eq 0
check "names the file" test "$(echo "$out" | head -1)" = "Settings file: $work/own/Orvane.reg"
check "lists 16 settings" test "$(echo "$out" | tail -n +2 | wc -l)" -eq 16
check "shows a number" grep -qx 'MidiInBufSize 256' <<< "$out"
check "shows a text" grep -qx 'FixedFontName "Courier"' <<< "$out"
check "writes the file" grep -qx 'REGEDIT4' "$work/own/Orvane.reg"
check "with the defaults" grep -qx '"MidiOutSyxDelay"=dword:00000064' "$work/own/Orvane.reg"

sed -i 's/"MidiInBufSize"=dword:00000100/"MidiInBufSize"=dword:00000400/' "$work/own/Orvane.reg"
echo 'this line is damaged' >> "$work/own/Orvane.reg"
out=$("$cli" settings)
check "takes a hand edit" grep -qx 'MidiInBufSize 1024' <<< "$out"
check "reports the damaged line" grep -qx 'Unreadable lines, kept in the file as comments: 1' <<< "$out"
check "keeps the damaged line" grep -qx '; unreadable: this line is damaged' "$work/own/Orvane.reg"

# A value of the wrong type is no text holding byte 5: it stays as a comment.
sed -i 's/"FixedFontName"="Courier"/"FixedFontName"=dword:00000005/' "$work/own/Orvane.reg"
out=$("$cli" settings)
check "takes the default for a wrong type" grep -qx 'FixedFontName "Courier"' <<< "$out"
check "keeps the value of the wrong type" \
    grep -qx '; unreadable: "FixedFontName"=dword:00000005' "$work/own/Orvane.reg"

# A file that cannot be written (a size limit stops root too): the lost changes are said once.
err=$(
    trap '' XFSZ
    ulimit -f 0
    ORVANE_CONFIG_DIR="$work/limited" "$cli" settings 2>&1 > /dev/null
)
check "says the settings were not saved, once" \
    test "$(grep -c "Can't save the settings" <<< "$err")" -eq 1
check "and why" grep -q "File too large" <<< "$err"

unset ORVANE_CONFIG_DIR
out=$(XDG_CONFIG_HOME="$work/xdg" "$cli" settings)
check "follows XDG_CONFIG_HOME" test "$(echo "$out" | head -1)" = \
    "Settings file: $work/xdg/Tamsel/Orvane.reg"
check "creates the folder" test -f "$work/xdg/Tamsel/Orvane.reg"
out=$(XDG_CONFIG_HOME= HOME="$work/home" "$cli" settings)
check "defaults to ~/.config" test "$(echo "$out" | head -1)" = \
    "Settings file: $work/home/.config/Tamsel/Orvane.reg"

"$cli" settings extra 2> /dev/null
check "refuses arguments" test $? -eq 2

exit $((failures > 0))
