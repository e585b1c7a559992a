#!/usr/bin/env bash
# Whole-process figures on the benchmarks' generated files: midi-dump of about 10 MB against
# midicsv (Debian package midicsv), and an import of about 1 MB into 100 parts. Times and peak
# memory come from GNU time (Debian package time), the time taken around it in milliseconds;
# each figure is the median of the runs.
# Usage: midi-dump-vs-midicsv.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-7}
cli=$build/cli/orvane-cli
bench=$build/bench/orvane-bench-midifile
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-large-file "$work/large.mid"
"$bench" --write-import-file "$work/import.mid"
"$cli" init "$work/empty.syx"

# Prints "SECONDS KIB" of one run: elapsed time and peak resident memory.
measure() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time" "$@" > /dev/null 2> /dev/null || true
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" -v k="$(tail -n 1 "$work/time")" 'BEGIN { printf "%.4f %d\n", e - s, k }'
}

# Prints the medians "SECONDS KIB" of the runs of a command, after one run to warm up.
medians() {
    measure "$@" > /dev/null
    for _ in $(seq "$runs"); do measure "$@"; done > "$work/runs"
    local middle=$(((runs + 1) / 2))
    local seconds kib
    seconds=$(cut -d' ' -f1 "$work/runs" | sort -n | sed -n "${middle}p")
    kib=$(cut -d' ' -f2 "$work/runs" | sort -n | sed -n "${middle}p")
    echo "$seconds $kib"
}

size=$(stat -c %s "$work/large.mid")
read -r ours ours_kib < <(medians "$cli" midi-dump "$work/large.mid")
read -r theirs theirs_kib < <(medians midicsv "$work/large.mid")
echo "file: $size bytes, medians of $runs runs"
printf 'midi-dump: %s s, peak %d MiB\n' "$ours" $((ours_kib / 1024))
printf 'midicsv:   %s s, peak %d MiB\n' "$theirs" $((theirs_kib / 1024))
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio midi-dump / midicsv: %.2f\n", (b > 0 ? a / b : 0) }'

size=$(stat -c %s "$work/import.mid")
read -r import import_kib < <(medians "$cli" import "$work/empty.syx" "$work/import.mid" \
    --parts 0-99 -o "$work/out.syx")
printf 'import of %d bytes into 100 parts: %s s, peak %d MiB\n' "$size" "$import" \
    $((import_kib / 1024))
