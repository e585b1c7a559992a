#!/usr/bin/env bash
# Start of the window program to its first shown frame, and its peak memory, offscreen with a
# dump on the command line. Usage: bench/window-startup.sh ORVANE [DUMP.syx] [RUNS]
set -euo pipefail
orvane=$1
dump=${2:-$(dirname "$0")/../tests/data/firmware/B-content.syx}
runs=${3:-5}
[[ -f $dump ]] || { echo "window start-up: no dump at $dump, not measured" >&2; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVANE_CONFIG_DIR=$work
export QT_QPA_PLATFORM=offscreen

python3 - "$orvane" "$dump" "$runs" <<'PYTHON'
import os, statistics, subprocess, sys, time

orvane, dump, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, ORVANE_SCRIPT="clock; quit")
frames, peaks = [], []
for _ in range(runs):
    started = time.time_ns()
    # /usr/bin/time's %M is the peak resident set in KiB.
    done = subprocess.run(["/usr/bin/time", "-f", "%M", orvane, dump], env=env,
                          capture_output=True, text=True, check=True)
    frames.append((int(done.stdout.split()[0]) - started) / 1e6)
    peaks.append(int(done.stderr.strip().splitlines()[-1]) / 1024)
print(f"window start to first frame: median {statistics.median(frames):.0f} ms "
      f"(min {min(frames):.0f}, max {max(frames):.0f}) over {runs} runs; goal <= 300 ms")
print(f"peak RSS: median {statistics.median(peaks):.1f} MB (max {max(peaks):.1f}); goal <= 60 MB")
PYTHON
