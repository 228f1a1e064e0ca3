#!/usr/bin/env bash
# Builds the Debian package as packaging/build-deb.sh does (hardening flags,
# stripped, no tests), in BUILD_DIR/package-build, and checks what it holds,
# what it depends on, and what Debian's own judges say of it: lintian,
# desktop-file-validate, appstreamcli validate and compose, man --warnings.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "$build/package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The package build shares the machine with the tests around it.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
deb=$("$source_dir/packaging/build-deb.sh" "$build/package-build")
[ "$(basename "$deb")" = "vadrun_${version}_$(dpkg --print-architecture).deb" ] || { echo "unexpected name $deb"; exit 1; }

fail=0
expect() {  # expect WHAT ACTUAL PATTERN
    if ! grep -Eq -- "$3" <<<"$2"; then
        echo "FAIL: $1: expected /$3/, got: $2"
        fail=1
    fi
}
expect "package name" "$(dpkg-deb -f "$deb" Package)" '^vadrun$'
expect "version" "$(dpkg-deb -f "$deb" Version)" "^${version//./\\.}$"
expect "summary" "$(dpkg-deb -f "$deb" Description | head -n 1)" 'shadow'
expect "description names vadrun-snapshot" "$(dpkg-deb -f "$deb" Description | tail -n +2)" 'vadrun-snapshot'
expect "suggests" "$(dpkg-deb -f "$deb" Suggests)" '^mesa-utils$'
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libglut3 libglu1 libx11-6 libopengl0 libglx0 libegl1 libpng16-16 \
               libwayland-client0 libwayland-egl1 libdecor-0-0 libxkbcommon0 libdecor-0-plugin-1-cairo; do
    expect "depends on $library" "$depends" "(^|[ ,|])$library"
done

# Exactly these files, each with its mode: no headers, libraries, tests,
# benchmarks or build tools.
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $NF}' | sort -k 2)
expected=$(sort -k 2 <<'LIST'
-rwxr-xr-x ./usr/bin/vadrun
-rwxr-xr-x ./usr/bin/vadrun-snapshot
-rw-r--r-- ./usr/share/applications/vadrun.desktop
-rw-r--r-- ./usr/share/doc/vadrun/changelog.gz
-rw-r--r-- ./usr/share/doc/vadrun/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/vadrun.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/vadrun.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/vadrun.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/vadrun.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/vadrun.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/vadrun.png
-rw-r--r-- ./usr/share/man/man1/vadrun-snapshot.1.gz
-rw-r--r-- ./usr/share/man/man1/vadrun.1.gz
-rw-r--r-- ./usr/share/metainfo/vadrun.metainfo.xml
LIST
)
if [ "$contents" != "$expected" ]; then
    echo "FAIL: package contents differ from the expected list:"
    diff <(echo "$expected") <(echo "$contents") || true
    fail=1
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/vadrun

# gzip -9n: the header holds no name and no time (bytes 4 to 8 zero), and
# says the slowest compression (extra flags 2): the same bytes every build.
for file in "$doc/changelog.gz" "$root"/usr/share/man/man1/*.gz; do
    expect "$(basename "$file") compressed by gzip -9n" "$(od -An -tx1 -N10 "$file" | tr -d ' \n')" '^1f8b0800000000000203$'
done
zcat "$doc/changelog.gz" >"$work/changelog"
expect "changelog's top entry" "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" "^${version//./\\.}$"
expect "copyright is machine-readable" "$(head -n 1 "$doc/copyright")" '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$'
expect "copyright licence" "$(grep '^License:' "$doc/copyright" | sort -u)" '^License: Expat$'

# The manual pages: groff has nothing to warn of, and each says what matters.
for page in vadrun vadrun-snapshot; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >"$work/$page.txt")
    expect "man --warnings on $page(1)" "${warnings:-none}" '^none$'
    expect "$page(1) is of this version" "$(tail -n 1 "$work/$page.txt")" "^vadrun ${version//./\\.} "
done
vadrun_page=$(tr -s ' \n' ' ' <"$work/vadrun.txt")
for text in 'Escape' 'EXIT STATUS' 'Error' 'no arguments, files, settings or environment' \
            'vadrun-snapshot\(1\), glxinfo\(1\), eglinfo\(1\)'; do
    expect "vadrun(1) says $text" "$vadrun_page" "$text"
done
snapshot_page=$(tr -s ' \n' ' ' <"$work/vadrun-snapshot.txt")
for text in 'FILE \[WIDTH HEIGHT\]' '--version' '1 to 16384' '500×500' 'EXIT STATUS' 'EXAMPLES'; do
    expect "vadrun-snapshot(1) says $text" "$snapshot_page" "$text"
done

# The manual page and --help agree on the options and the sizes. A
# vadrun-snapshot without --help yet is left out of this check.
snapshot=$root/usr/bin/vadrun-snapshot
# Run in a folder of its own: today's vadrun-snapshot takes --help for a file name.
mkdir "$work/help"
if help=$(cd "$work/help" && "$snapshot" --help 2>&1) && [ -n "$help" ]; then
    for text in '-h' '--help' '--version' '--' 'FILE' 'WIDTH' 'HEIGHT' '16384'; do
        expect "vadrun-snapshot(1) names $text" "$snapshot_page" "(^|[^-])${text//-/[-]}"
        expect "vadrun-snapshot --help names $text" "$help" "(^|[^-])${text//-/[-]}"
    done
    expect "vadrun-snapshot --version" "$(cd "$work/help" && "$snapshot" --version 2>&1)" "${version//./\\.}"
else
    echo "vadrun-snapshot has no --help yet: the manual page is not compared with it"
fi

entry=$root/usr/share/applications/vadrun.desktop
validation=$(desktop-file-validate "$entry" 2>&1 || echo "status $?")
expect "desktop-file-validate" "${validation:-none}" '^none$'
for line in '^Categories=Graphics;3DGraphics;$' '^StartupWMClass=Vadrun$' '^Terminal=false$' '^Keywords=' \
            '^Exec=vadrun$' '^Icon=vadrun$'; do
    expect "desktop entry has $line" "$(cat "$entry")" "$line"
done
expect "desktop entry leaves out StartupNotify" "$(grep -c '^StartupNotify' "$entry" || true)" '^0$'

metainfo=$root/usr/share/metainfo/vadrun.metainfo.xml
expect "appstreamcli validate" "$(appstreamcli validate --no-net "$metainfo" 2>&1 || echo failed)" 'Validation was successful'
expect "metainfo release" "$(cat "$metainfo")" "<release version=\"${version//./\\.}\""

# Debian's catalogue: compose keeps a desktop application only if it finds
# an icon of 64 x 64 or more, and lists the problems it saw as hints.
appstreamcli compose --no-net --origin=vadrun --result-root="$work/compose" --hints-dir="$work/hints" "$root" \
    >"$work/compose.log" 2>&1 || { cat "$work/compose.log"; fail=1; }
catalogue=$(zcat "$work"/compose/usr/share/swcatalog/xml/vadrun.xml.gz 2>/dev/null || true)
expect "compose lists the component" "$catalogue" '<id>org\.example\.vadrun</id>'
expect "compose found the 64 x 64 icon" "$catalogue" '<icon type="cached" width="64" height="64">'
expect "compose hints" "$(sed -n '/^- Unit:/,$p' "$work/hints/vadrun.hints.yaml" | grep -v -- '- Unit:')" '^  Hints: \[\]$'

# lintian at every level. With the default maintainer, whose address on
# localhost names no one, the Maintainer field and the changelog entry signed
# with it are the only tags: bogus-mail-host and its changelog twin. With a
# real address, nothing.
if [ "$(dpkg-deb -f "$deb" Maintainer)" = "The vadrun developers <vadrun@localhost>" ]; then
    expected_tags="bogus-mail-host bogus-mail-host-in-debian-changelog"
else
    expected_tags=""
fi
lintian_status=0
lintian --fail-on error,warning --pedantic --display-info --display-experimental "$deb" >"$work/lintian.log" 2>/dev/null ||
    lintian_status=$?
tags=$(awk '/^[EWIPX]: vadrun/ {print $3}' "$work/lintian.log" | sort -u | tr '\n' ' ' | sed 's/ $//')
if [ "$tags" != "$expected_tags" ] || { [ -z "$expected_tags" ] && [ $lintian_status -ne 0 ]; }; then
    echo "FAIL: lintian: expected tags [$expected_tags], got [$tags] (status $lintian_status):"
    cat "$work/lintian.log"
    fail=1
fi

[ $fail -eq 0 ] && echo "package $(basename "$deb") ok"
exit $fail
