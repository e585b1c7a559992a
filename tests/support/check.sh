# Shared by the command-line tests: a scratch folder in $work, settings kept in it rather than
# the user's, and check DESCRIPTION COMMAND... which counts failures in $failures; end a test
# with: [ "$failures" -eq 0 ]
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVANE_CONFIG_DIR="$work/config"
failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
