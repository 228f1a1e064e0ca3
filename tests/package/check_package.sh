#!/usr/bin/env bash
# Builds the Debian package from a configured build tree and checks what it
# holds and what it depends on. Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/vadrun_*.deb)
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
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libglut3 libglu1 libx11-6 libopengl0 libglx0 libegl1 libpng16-16; do
    expect "depends on $library" "$depends" "(^|[ ,|])$library"
done
contents=$(dpkg-deb -c "$deb")
for program in vadrun vadrun-snapshot; do
    expect "installs $program" "$contents" " \\./usr/bin/$program\$"
    expect "$program is executable" "$(grep " ./usr/bin/$program\$" <<<"$contents")" '^-rwxr-xr-x'
done
# Nothing but the programs: no headers, libraries, tests or benchmarks.
unexpected=$(awk '$1 !~ /^d/ {print $NF}' <<<"$contents" | grep -Ev '^\./usr/bin/vadrun(-snapshot)?$' || true)
expect "nothing else installed" "${unexpected:-none}" '^none$'

[ $fail -eq 0 ] && echo "package $(basename "$deb") ok"
exit $fail
