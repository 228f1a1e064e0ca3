#!/usr/bin/env bash
# The lines ./workflow and configuring use to install what is missing, run
# against stand-ins for dpkg-query, apt-get and id that record their calls:
# as a user, one whole line naming every missing package of every purpose;
# as root, apt-get update once, then one apt-get install with all of them.
# The expected packages are read from packages/*.txt, so a new list is
# covered as it is added.
# Usage: install_line_test.sh SCRATCH_PARENT
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "$(cd "$1" && pwd)/install-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

# The packages of the purposes, in list order, as both front ends read them.
packages_of() {
    local purpose
    for purpose in "$@"; do sed 's/#.*//' "$source_dir/packages/$purpose.txt"; done | tr -s ' \t\n' '\n' | sed '/^$/d'
}
sorted() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '; }

# dpkg-query reports each package the state in $work/states names ("PKG
# STATE"), and none for the rest, as it does for a package never installed.
mkdir -p "$work/bin" "$work/handover"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
package=$(for word; do :; done; echo "$word")
state=$(awk -v p="$package" '$1 == p { print $2 }' "$STANDIN_STATES")
[ -n "$state" ] || { echo "dpkg-query: no packages found matching $package" >&2; exit 1; }
printf '%s' "$state"
EOF
# apt-get fails its first $STANDIN_LOCKED updates as it does while another
# apt holds the package lists' lock.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$STANDIN_LOG"
case " $* " in
    *" update "*)
        if [ "$(grep -c ' update' "$STANDIN_LOG")" -le "${STANDIN_LOCKED:-0}" ]; then
            echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
            echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
            exit 100
        fi
        ;;
esac
EOF
cat >"$work/bin/id" <<'EOF'
#!/bin/sh
echo "$STANDIN_UID"
EOF
# What ./workflow hands over to: recorded, not run.
cat >"$work/handover/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$STANDIN_LOG"
EOF
chmod +x "$work/bin/"* "$work/handover/cmake"

# A copy of the checkout's ./workflow and lists, whose package script and
# built program are recorders too.
copy=$work/checkout
mkdir -p "$copy/packaging" "$copy/build/run/app"
cp -r "$source_dir/workflow" "$source_dir/packages" "$copy/"
for recorder in packaging/build-deb.sh build/run/app/vadrun; do
    # shellcheck disable=SC2016  # expanded by the recorder
    printf '#!/bin/sh\necho "%s $*" >>"$STANDIN_LOG"\n' "$recorder" >"$copy/$recorder"
    chmod +x "$copy/$recorder"
done
# With no X server the program ends with its one line.
no_display='Error connecting to the X server on display "": cannot open the display'
# shellcheck disable=SC2016  # expanded by the recorder
printf '[ -z "${STANDIN_NO_DISPLAY:-}" ] || { echo '\''%s'\'' >&2; exit 1; }\n' "$no_display" \
    >>"$copy/build/run/app/vadrun"

# Sets the machine's states: none installed, or every other package of the
# lists installed and the rest missing, one of them half-configured (an
# upgrade broken off, for apt to finish) and one installed package with
# triggers pending, which counts as there.
set_states() {  # set_states none|some; sets expected_missing_of
    : >"$work/states"
    [ "$1" = some ] || return 0
    local i=0 package
    for package in $(packages_of "${all_lists[@]}" | sort -u); do
        case $((i % 4)) in
            0) echo "$package installed" ;;
            1) echo "$package half-configured" ;;
            2) echo "$package triggers-pending" ;;
        esac >>"$work/states"
        i=$((i + 1))
    done
}
missing_of() {  # missing_of PURPOSE...: what the states leave missing
    local package
    for package in $(packages_of "$@"); do
        case $(awk -v p="$package" '$1 == p { print $2 }' "$work/states") in
            installed | triggers-pending) ;;
            *) echo "$package" ;;
        esac
    done
}

mapfile -t all_lists < <(find "$source_dir/packages" -name '*.txt' -printf '%f\n' | sed 's/\.txt$//' | sort)

# Runs a front end with the stand-ins (and first_path) first on PATH; sets
# output, status, calls.
run_front_end() {  # run_front_end UID COMMAND...
    local uid=$1
    shift
    : >"$work/log"
    status=0
    output=$(STANDIN_UID=$uid STANDIN_LOG=$work/log STANDIN_STATES=$work/states PATH="$work/bin:${first_path:-}$PATH" \
        DEBIAN_FRONTEND='' "$@" 2>&1) || status=$?
    calls=$(cat "$work/log")
}

user_line='^sudo apt-get install -y --no-install-recommends( [a-z0-9.+-]+)+$'
# The user's case: the one line, whole, with every missing package.
check_user() {  # check_user NAME PURPOSE...
    local name=$1 lines line
    shift
    lines=$(grep -E '^sudo ' <<<"$output" || true)
    [ "$status" -ne 0 ] || failed "$name as a user: status 0"
    [ -z "$calls" ] || failed "$name as a user: ran $calls"
    [ "$(grep -c . <<<"$lines")" -eq 1 ] || { failed "$name as a user: not one sudo line in: $output"; return; }
    grep -Eq "$user_line" <<<"$lines" || failed "$name as a user: the line is not '${user_line}': $lines"
    line=${lines#sudo apt-get install -y --no-install-recommends}
    [ "$(sorted <<<"$line")" = "$(missing_of "$@" | sorted)" ] ||
        failed "$name as a user: named [$(sorted <<<"$line")], missing [$(missing_of "$@" | sorted)]"
}
# Root's case: apt-get update (UPDATES times, the lock being held before the
# last), then one install with them all.
check_root() {  # check_root NAME UPDATES PURPOSE...
    local name=$1 updates=$2 apt words i
    shift 2
    apt=$(grep '^apt-get ' <<<"$calls" || true)
    [ "$(grep -c . <<<"$apt")" -eq $((updates + 1)) ] ||
        { failed "$name as root: expected $updates update(s) and an install, got: $calls"; return; }
    # Each call's words without the -o options and their values.
    words() { sed -n "$1p" <<<"$apt" | sed -E 's/ -o [^ ]+//g; s/^apt-get //'; }
    for ((i = 1; i <= updates; i++)); do
        [ "$(words $i | tr ' ' '\n' | grep -v '^-')" = update ] || failed "$name as root: call $i: $(sed -n "${i}p" <<<"$apt")"
    done
    words=$(words $((updates + 1)))
    for option in install -y --no-install-recommends; do
        grep -qw -- "$option" <<<"$words" || failed "$name as root: install without $option: $words"
    done
    [ "$(tr ' ' '\n' <<<"$words" | grep -v '^-' | grep -vx install | sorted)" = "$(missing_of "$@" | sorted)" ] ||
        failed "$name as root: installed [$words], missing [$(missing_of "$@" | sorted)]"
    grep -q -- '-o DPkg::Lock::Timeout=' <<<"$(tail -n 1 <<<"$apt")" ||
        failed "$name as root: the install does not wait for dpkg's lock: $apt"
}

# ./workflow: every preset its help lists, as a user and as root. A preset
# named like a list uses that list, and every list is some preset's.
mapfile -t presets < <("$copy/workflow" --help | awk 'NR > 1 && /^  [a-z]/ { print $1 }')
[ "${#presets[@]}" -ge 5 ] || failed "./workflow --help lists ${presets[*]}"
declare -A covered
for states in none some; do
    set_states $states
    for preset in "${presets[@]}"; do
        purposes=$(awk -F'|' -v p="$preset" '{ gsub(/ /, "", $1) } $1 == p { print $2 }' "$copy/workflow" | xargs)
        for purpose in $purposes; do
            [ -e "$source_dir/packages/$purpose.txt" ] || failed "./workflow $preset names no list packages/$purpose.txt"
        done
        # The README's two commands: the program, and everything the tests use.
        case $preset in
            run) [ "$purposes" = "build run" ] || failed "./workflow run installs $purposes" ;;
            default) [ "$purposes" = "build run tests package bench" ] || failed "./workflow default installs $purposes" ;;
        esac
        [ ! -e "$source_dir/packages/$preset.txt" ] || grep -qw "$preset" <<<"$purposes" ||
            failed "./workflow $preset does not install packages/$preset.txt"
        for purpose in $purposes; do covered[$purpose]=1; done
        # shellcheck disable=SC2086  # one word a purpose
        {
            run_front_end 1000 "$copy/workflow" "$preset"
            check_user "./workflow $preset ($states installed)" $purposes
            first_path=$work/handover: run_front_end 0 "$copy/workflow" "$preset"
            check_root "./workflow $preset ($states installed)" 1 $purposes
        }
        case $preset in
            package) grep -q '^packaging/build-deb.sh build/package' <<<"$calls" || failed "package: handed over to: $calls" ;;
            run) grep -q '^build/run/app/vadrun' <<<"$calls" || failed "run: did not start the program: $calls" ;;
            *) grep -q "^cmake --workflow --preset $preset\$" <<<"$calls" || failed "$preset: handed over to: $calls" ;;
        esac
    done
done
for list in "${all_lists[@]}"; do
    [ -n "${covered[$list]:-}" ] || failed "no preset of ./workflow installs packages/$list.txt"
done

# Everything installed and no display: the run ends with the program's line
# and one line on what to do, and fails.
for package in $(packages_of "${all_lists[@]}"); do echo "$package installed"; done >"$work/states"
first_path=$work/handover: STANDIN_NO_DISPLAY=1 run_front_end 1000 "$copy/workflow" run
[ "$status" -eq 1 ] || failed "./workflow run with no display: status $status"
if [ "$(tail -n 2 <<<"$output" | head -n 1)" != "$no_display" ] || ! tail -n 1 <<<"$output" | grep -q 'X session.*vadrun-snapshot'; then
    failed "./workflow run with no display does not end with the program's line and the hint: $output"
fi

# Configuring: the purposes each configuration needs. As root, configuring
# goes on with the stand-in's install, so only the user's cases stop early.
configure_cases=(
    "tests on|build run tests package bench|"
    "tests off|build run|-DBUILD_TESTING=OFF"
    "sanitize|build run tests package bench sanitize|-DCMAKE_CXX_FLAGS=-fsanitize=address"
    "lint|build run tests package bench lint|-DVADRUN_LINT=ON"
)
set_states none
for entry in "${configure_cases[@]}"; do
    IFS='|' read -r name purposes option <<<"$entry"
    # shellcheck disable=SC2086  # one word a purpose; the option may be empty
    {
        rm -rf "$work/configure"
        run_front_end 1000 cmake -S "$source_dir" -B "$work/configure" -G Ninja $option
        check_user "configuring, $name" $purposes
    }
done
# Root's case once: it installs, then configures on as usual.
rm -rf "$work/configure"
run_front_end 0 cmake -S "$source_dir" -B "$work/configure" -G Ninja -DBUILD_TESTING=OFF
check_root "configuring, tests off" 1 build run
[ "$status" -eq 0 ] || failed "configuring as root after the install: status $status: $output"

# Another apt holding the package lists' lock for one update: both wait.
rm -rf "$work/configure"
STANDIN_LOCKED=1 run_front_end 0 cmake -S "$source_dir" -B "$work/configure" -G Ninja -DBUILD_TESTING=OFF
check_root "configuring, the lists locked once" 2 build run
first_path=$work/handover: STANDIN_LOCKED=1 run_front_end 0 "$copy/workflow" default
check_root "./workflow default, the lists locked once" 2 build run tests package bench
[ "$status" -eq 0 ] || failed "./workflow default as root, the lists locked once: status $status: $output"

[ "$fail" -eq 0 ] && echo "every install line as expected"
exit "$fail"
