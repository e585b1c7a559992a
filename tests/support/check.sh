# Shared by the command-line tests: a scratch folder in $work, settings kept in it rather than
# the user's, and check DESCRIPTION COMMAND... which counts failures in $failures; end a test
# with: [ "$failures" -eq 0 ]. wait_for SECONDS COMMAND... retries the command until it succeeds.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVANE_CONFIG_DIR="$work/config"
failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
wait_for() {
    local limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
