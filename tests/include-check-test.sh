#!/bin/bash
# The include check on a scratch tree: each arrow against the layer order is found, and the
# arrows the order allows pass.
set -u
check="$(cd "$(dirname "$0")" && pwd)/include-check.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
put() {
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "${@:2}" >"$tree/$1"
}
put streams/S.h '#include "model/M.h"'
put model/M.h '#include "streams/S.h"' '#include "sysex/X.h"' '#include <QString>'
put sysex/X.h '#include "model/M.h"' '#include "midifile/F.h"'
put midifile/F.cpp '#include "sysex/X.h" // a comment' '#include "midi/P.h"'
put perform/P.cpp '#include <jack/jack.h>'
put midi/alsa/A.cpp '#include <alsa/asoundlib.h>' '#include "midifile/F.h"' '#include "ui/U.h"'
put ui/U.cpp '#include "midi/P.h"' '#include <QWidget>'
put ui/partview/V.cpp '#include "ui/U.h"' '#include "ui/qt/Q.h"'
put ui/qt/Q.cpp '#include <QWidget>' '#include "ui/partview/V.h"' '#include "settings/S.h"'
put ui/tools/T.cpp '#include <QDialog>' '#include "ui/U.h"'
put cli/C.cpp '#include "ui/U.h"' '#include "ui/qt/Q.h"' '#include <QString>'
put app/OrvaneMain.cpp '#include <QApplication>' '#include "ui/qt/Q.h"'
put settings/S.h '#include "midi/P.h"' '#include "ui/U.h"'

output=$(cd "$tree" && "$check" . 2>&1)
rc=$?
expected=(
    'streams/S.h: "model/M.h": streams/ may not include model/'
    'model/M.h: "sysex/X.h": model/ may not include sysex/'
    'model/M.h: <QString>: Qt only in ui/qt/ and app/'
    'sysex/X.h: "midifile/F.h": sysex/ may not include midifile/'
    'midifile/F.cpp: "midi/P.h": midifile/ may not include midi/'
    'perform/P.cpp: <jack/jack.h>: a MIDI API only in midi/'
    'midi/alsa/A.cpp: "ui/U.h": midi/ may not include ui/'
    'ui/U.cpp: <QWidget>: Qt only in ui/qt/ and app/'
    'ui/partview/V.cpp: "ui/qt/Q.h": ui/ may not include ui/qt/'
    'cli/C.cpp: "ui/qt/Q.h": cli/ may not include ui/qt/'
    'cli/C.cpp: <QString>: Qt only in ui/qt/ and app/'
    'ui/tools/T.cpp: <QDialog>: Qt only in ui/qt/ and app/'
    'settings/S.h: "ui/U.h": settings/ may not include ui/'
)
status=0
for line in "${expected[@]}"; do
    grep -qxF "$line" <<<"$output" || { echo "not found: $line"; status=1; }
done
# Everything else in the tree is allowed.
unexpected=$(grep -vxF -f <(printf '%s\n' "${expected[@]}") <<<"$output")
[[ -z "$unexpected" ]] || { echo "unexpected: $unexpected"; status=1; }
[[ $rc -ne 0 ]] || { echo "the check passed"; status=1; }
exit $status
