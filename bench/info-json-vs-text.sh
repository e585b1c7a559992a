#!/usr/bin/env bash
# Times `orvane-cli info` and `info --json` of a dump as whole processes, run in turn, and
# prints each median and the ratio json / text: info-json-vs-text.sh CLI FILE.syx [RUNS]
set -euo pipefail
cli=$1
file=$2
runs=${3:-31}

# Wall time of one run in microseconds.
elapsed() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null
    local end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./})))
}

median() {
    sort -n | sed -n "$((runs / 2 + 1))p"
}

"$cli" info "$file" --json > /dev/null # warm the caches
text=()
json=()
for ((i = 0; i < runs; i++)); do
    text+=("$(elapsed "$cli" info "$file")")
    json+=("$(elapsed "$cli" info "$file" --json)")
done
t=$(printf '%s\n' "${text[@]}" | median)
j=$(printf '%s\n' "${json[@]}" | median)
echo "info:        $t us"
echo "info --json: $j us"
awk -v j="$j" -v t="$t" 'BEGIN { printf "ratio json / text: %.2f\n", j / t }'
