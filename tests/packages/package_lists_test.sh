#!/usr/bin/env bash
# The package lists name what the build uses: every system header the
# compiler read for this build folder belongs to a package that
# packages/*.txt names, or that one of those depends on. The compiler writes
# what it read into a .d file beside each object; Make leaves those files in
# place, Ninja reads them into its own log and deletes them.
# Usage: package_lists_test.sh BUILD_DIR MAKE_PROGRAM
set -euo pipefail
build=$(cd "$1" && pwd)
make_program=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# Every file the compiler read, one a line.
read_files() {
    if [ -e "$build/.ninja_deps" ]; then
        "$make_program" -C "$build" -t deps | sed -n 's/^    //p'
    else
        # A .d file is a make rule: "OBJECT: FILE FILE \", a space in a
        # name escaped with a backslash.
        find "$build" -name '*.d' -path '*/CMakeFiles/*' -exec cat {} + |
            awk '{ gsub(/\\ /, "\001"); for (i = 1; i <= NF; i++) if ($i != "\\" && $i !~ /:$/) print $i }' |
            tr '\001' ' '
    fi
}

# Headers outside the checkout and the build folder.
mapfile -t headers < <(read_files | grep '^/' | grep -v -F -e "$source_dir/" -e "$build/" | sort -u)
[ "${#headers[@]}" -gt 50 ] || { echo "FAIL: only ${#headers[@]} system headers recorded in $build"; exit 1; }

# The lists' packages and everything they depend on, virtual ones included.
listed=$(sed 's/#.*//' "$source_dir"/packages/*.txt | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
# shellcheck disable=SC2086  # one word a package
closure=$( (echo "$listed"
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances $listed 2>/dev/null | sed -E 's/^ *\|?[A-Za-z]+: //; s/[<>]//g; s/:.*//') | sort -u)

# Whose each header is, in one call for all: dpkg knows a path as the
# package shipped it, which may be the header's real path rather than the
# one through a link, so the headers it does not know are asked again so.
owned() { dpkg -S "$@" 2>/dev/null | grep -v '^diversion ' || true; }
owners=$(owned "${headers[@]}")
# shellcheck disable=SC2001  # one path a line
mapfile -t unknown < <(comm -23 <(printf '%s\n' "${headers[@]}") <(sed 's/^.*: //' <<<"$owners" | sort -u))
if [ "${#unknown[@]}" -gt 0 ]; then
    for header in "${unknown[@]}"; do
        real=$(realpath "$header")
        owner=$(owned "$real" | head -n 1)
        echo "${owner%%: *}: $header" | sed 's/^: /?: /'
    done >"$build/unknown-header-owners.txt"
    owners+=$'\n'$(cat "$build/unknown-header-owners.txt")
    rm "$build/unknown-header-owners.txt"
fi

# Each header's line ("PKG[, PKG...]: PATH") against the closure.
failures=$(awk 'NR == FNR { known[$1] = 1; next }
    { split(substr($0, 1, index($0, ": ") - 1), owners, ", "); found = 0
      for (i in owners) { sub(/:.*/, "", owners[i]); if (owners[i] in known) found = 1 }
      if (!found) print "FAIL: " substr($0, index($0, ": ") + 2) " is in " substr($0, 1, index($0, ": ") - 1) \
          ", which no list names or depends on" }' <(echo "$closure") <(echo "$owners"))
[ -z "$failures" ] || { echo "$failures"; exit 1; }
echo "all ${#headers[@]} system headers come from the lists' packages"
