#!/usr/bin/env bash
# Exported files read back by an independent reader (mido): same events at the same ticks.
set -eu
samples=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$samples" "$work"
"$python" "$here/check-with-mido.py" "$work"
