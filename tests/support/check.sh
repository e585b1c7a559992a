# Shared by the command-line tests: a scratch folder in $work, and check DESCRIPTION COMMAND...
# which counts failures in $failures; end a test with: [ "$failures" -eq 0 ]
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
