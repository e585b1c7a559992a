#!/usr/bin/env bash
# Builds the Debian package from a build folder configured with the prefix /usr and checks it:
# its name, control fields and files, lintian finds no error, and the programs run from a
# scratch root it is unpacked into.
# Usage: package-check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: package-check.sh BUILD_DIR}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "package-check: $*" >&2
    exit 1
}
cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

version=$(cached CMAKE_PROJECT_VERSION)
app_id=$(cached ORVANE_APP_ID)
[[ $(cached CMAKE_INSTALL_PREFIX) == /usr ]] || fail "$build is not configured with the prefix /usr"
deb="$build/orvane_${version}-1_$(dpkg --print-architecture).deb"
rm -f "$deb"
output=$(cd "$build" && cpack -G DEB 2>&1) || fail "cpack failed: $output"
[[ -f "$deb" ]] || fail "no $(basename "$deb"): $output"

field() {
    dpkg-deb -f "$deb" "$1"
}
[[ $(field Package) == orvane ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version-1" ]] || fail "version $(field Version)"
[[ $(field Section) == sound ]] || fail "section $(field Section)"
[[ $(field Maintainer) == *"<"*@*">" ]] || fail "maintainer without address: $(field Maintainer)"
[[ $(field Description) == "librarian and editor for the Alesis MMT-8 sequencer"* ]] ||
    fail "description $(field Description)"
# Libraries the programs link (found by dpkg-shlibdeps), the SVG plugins, and the MIDI
# libraries loaded at run time.
for package in libc6 libstdc++6 libqt6widgets6 libqt6svg6; do
    [[ ", $(field Depends)," =~ ", $package"[\ ,] ]] || fail "does not depend on $package"
done
[[ $(field Recommends) == "libasound2, libjack-jackd2-0 | libjack-0.125" ]] ||
    fail "recommends $(field Recommends)"
[[ -z $(field Homepage) || -n $(cached ORVANE_WEB_PAGE) ]] || fail "a homepage without a web page"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(sort << LIST
./usr/bin/orvane
./usr/bin/orvane-cli
./usr/libexec/orvane/orvane-cli-picture
./usr/share/applications/orvane.desktop
./usr/share/doc/orvane/README.md
./usr/share/doc/orvane/changelog.Debian.gz
./usr/share/doc/orvane/copyright
./usr/share/icons/hicolor/256x256/apps/orvane.png
./usr/share/icons/hicolor/scalable/apps/orvane.svg
./usr/share/man/man1/orvane-cli.1.gz
./usr/share/man/man1/orvane.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
./usr/share/mime/packages/$app_id.xml
LIST
)
[[ "$files" == "$expected" ]] || fail "the files differ from the list: $(diff <(echo "$expected") <(echo "$files"))"

# Root or not, only lintian's findings count.
findings=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges') || true
! grep -q '^E:' <<< "$findings" || fail "lintian: $findings"

dpkg-deb -x "$deb" "$root"
[[ $("$root/usr/bin/orvane-cli" --version) == "orvane-cli $version" ]] || fail "orvane-cli does not run"
[[ $(QT_QPA_PLATFORM=offscreen "$root/usr/bin/orvane" --version) == "orvane $version" ]] ||
    fail "orvane does not run"
# The about box links to the README where the package puts it.
grep -qa /usr/share/doc/orvane/README.md "$root/usr/bin/orvane" ||
    fail "the about box links to a README the package does not hold"
zcat "$root/usr/share/doc/orvane/changelog.Debian.gz" | grep -q "^orvane ($version-1) " ||
    fail "the changelog does not name $version-1"
echo "package-check: $(basename "$deb") is valid"
