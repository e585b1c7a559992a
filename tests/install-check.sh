#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what it installed: the programs run, the
# desktop entries, AppStream metadata and MIME types validate, the man pages format cleanly.
# Usage: install-check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install-check.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
fail() {
    echo "install-check: $*" >&2
    exit 1
}

[[ -x "$prefix/bin/orvane-cli" ]] || fail "orvane-cli is not installed"
"$prefix/bin/orvane-cli" --version > /dev/null || fail "orvane-cli does not run"
if [[ -e "$prefix/bin/orvane" ]]; then
    QT_QPA_PLATFORM=offscreen "$prefix/bin/orvane" --version > /dev/null ||
        fail "orvane does not run"
    # The installed orvane-cli finds the program that draws its pictures.
    "$prefix/bin/orvane-cli" init "$prefix/empty.syx" 2> /dev/null &&
        "$prefix/bin/orvane-cli" picture "$prefix/empty.syx" --part 0 -o "$prefix/part.png" ||
        fail "orvane-cli picture does not run"
fi

shopt -s nullglob
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
((${#metainfo[@]} > 0)) || fail "no AppStream metadata"
cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version=$(cached CMAKE_PROJECT_VERSION)
screenshot=$(cached ORVANE_SCREENSHOT_URL)
for file in "${metainfo[@]}"; do
    appstreamcli validate --pedantic --no-net "$file" > /dev/null ||
        fail "$(appstreamcli validate --pedantic --no-net "$file")"
    grep -Eq "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"/>" "$file" ||
        fail "$file has no dated release $version"
    grep -q '<content_rating type="oars-1.1"' "$file" || fail "$file has no content rating"
    if [[ -n "$screenshot" ]]; then
        grep -q "<image>$screenshot</image>" "$file" || fail "$file lacks the screenshot $screenshot"
        # The part view's, published beside it.
        partview=${screenshot%/*}/window-part-view.png
        grep -q "<image>$partview</image>" "$file" || fail "$file lacks the screenshot $partview"
    fi
done
for file in "$prefix"/share/applications/*.desktop; do
    desktop-file-validate "$file" || fail "$file does not validate"
    # The metadata names the desktop entry it belongs to.
    id=$(basename "$file")
    grep -q "<launchable type=\"desktop-id\">$id</launchable>" "${metainfo[@]}" ||
        fail "no AppStream metadata launches $id"
done

mime=("$prefix"/share/mime/packages/*.xml)
((${#mime[@]} > 0)) || fail "no MIME type"
output=$(update-mime-database "$prefix/share/mime" 2>&1) || fail "the MIME types do not build: $output"
[[ -f "$prefix/share/mime/application/x-sysex.xml" ]] || fail "no MIME type for SysEx files"
grep -q '\*\.syx' "$prefix/share/mime/globs2" || fail "*.syx is not matched"

pages=("$prefix"/share/man/man1/*.1)
((${#pages[@]} > 0)) || fail "no man pages"
[[ -f "$prefix/share/man/man1/orvane-cli.1" ]] || fail "no man page for orvane-cli"
for page in "${pages[@]}"; do
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [[ -z "$warnings" ]] || fail "$page: $warnings"
done

for icon in "$prefix"/share/icons/hicolor/*/apps/*; do
    [[ -s "$icon" ]] || fail "$icon is empty"
done
echo "install-check: installed files are valid"
