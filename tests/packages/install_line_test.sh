#!/usr/bin/env bash
# The lines ./workflow uses to install what is missing, run against
# stand-ins for dpkg-query, apt-get and id that record their calls: as a
# user, one whole line naming every missing package of every purpose; as
# root, apt-get update once, then one apt-get install with all of them.
# Configuring with CMake, even as root, asks for nothing and installs nothing.
# The expected packages are read from packages/*.txt, so a new list is
# covered as it is added. The checks are bash's own: the script starts
# a handful of processes per case, so that it takes the same few seconds in
# every build's environment (a sanitizer's preload makes each process slow).
# Usage: install_line_test.sh SCRATCH_PARENT
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "$(cd "$1" && pwd)/install-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

# Each list's packages, in list order, comments left out.
declare -A list_packages
all_lists=()
for file in "$source_dir"/packages/*.txt; do
    list=${file##*/}
    list=${list%.txt}
    all_lists+=("$list")
    packages=""
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        for word in $line; do packages+=" $word"; done
    done <"$file"
    list_packages[$list]=$packages
done
packages_of() {  # packages_of PURPOSE...: sets packages
    local purpose
    packages=""
    for purpose; do packages+=${list_packages[$purpose]}; done
}
# Whether two lists of words hold the same words.
same_words() {  # same_words WORDS WORDS
    local -A left=() right=()
    local word
    for word in $1; do left[$word]=1; done
    for word in $2; do right[$word]=1; done
    [ "${#left[@]}" -eq "${#right[@]}" ] || return 1
    for word in "${!left[@]}"; do [ -n "${right[$word]:-}" ] || return 1; done
}

# dpkg-query answers one line for each package the state file names ("PKG
# STATE"), and says nothing but an error for the rest, as it does for a
# package never installed.
mkdir -p "$work/bin" "$work/handover"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exec awk 'BEGIN { for (i = 1; i < ARGC; i++) if (ARGV[i] !~ /^-/) asked[ARGV[i]] = 1; ARGC = 1
                  while ((getline line < ENVIRON["STANDIN_STATES"]) > 0) { split(line, f, " "); state[f[1]] = f[2] }
                  for (p in asked) if (p in state) print p, state[p]; else { print "dpkg-query: no packages found matching " p > "/dev/stderr"; status = 1 }
                  exit status }' "$@"
EOF
# apt-get fails its first $STANDIN_LOCKED updates as it does while another
# apt holds the package lists' lock.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$STANDIN_LOG"
case " $* " in
    *" update "*)
        updates=0
        while read -r line; do case $line in *" update"*) updates=$((updates + 1)) ;; esac; done <"$STANDIN_LOG"
        if [ "$updates" -le "${STANDIN_LOCKED:-0}" ]; then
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
declare -A state
set_states() {  # set_states none|some|all
    local i=0 package
    state=()
    packages_of "${all_lists[@]}"
    for package in $packages; do
        [ -z "${state[$package]:-}" ] || continue
        case $1:$((i % 4)) in
            all:* | some:0) state[$package]=installed ;;
            some:1) state[$package]=half-configured ;;
            some:2) state[$package]=triggers-pending ;;
            *) state[$package]=absent ;;
        esac
        i=$((i + 1))
    done
    for package in "${!state[@]}"; do
        [ "${state[$package]}" = absent ] || echo "$package ${state[$package]}"
    done >"$work/states"
}
missing_of() {  # missing_of PURPOSE...: sets missing, what the states leave missing
    local package
    missing=""
    packages_of "$@"
    for package in $packages; do
        case ${state[$package]} in
            installed | triggers-pending) ;;
            *) missing+=" $package" ;;
        esac
    done
}

# Runs a front end with the stand-ins (and first_path) first on PATH; sets
# output, status, calls (one line an element).
run_front_end() {  # run_front_end UID COMMAND...
    local uid=$1
    shift
    : >"$work/log"
    status=0
    output=$(STANDIN_UID=$uid STANDIN_LOG=$work/log STANDIN_STATES=$work/states PATH="$work/bin:${first_path:-}$PATH" \
        DEBIAN_FRONTEND='' "$@" 2>&1) || status=$?
    mapfile -t calls <"$work/log"
}

user_line='^sudo apt-get install -y --no-install-recommends( [a-z0-9.+-]+)+$'
# The user's case: the one line, whole, with every missing package.
check_user() {  # check_user NAME PURPOSE...
    local name=$1 line sudo_lines=()
    shift
    missing_of "$@"
    mapfile -t sudo_lines < <(printf '%s\n' "$output" | grep -E '^sudo ')
    [ "$status" -ne 0 ] || failed "$name as a user: status 0"
    [ "${#calls[@]}" -eq 0 ] || failed "$name as a user: ran ${calls[*]}"
    [ "${#sudo_lines[@]}" -eq 1 ] || { failed "$name as a user: not one sudo line in: $output"; return; }
    line=${sudo_lines[0]}
    [[ $line =~ $user_line ]] || failed "$name as a user: the line is not '${user_line}': $line"
    line=${line#sudo apt-get install -y --no-install-recommends}
    same_words "$line" "$missing" || failed "$name as a user: named [$line], missing [$missing]"
}
# Root's case: apt-get update (UPDATES times, the lock being held before the
# last), then one install with them all.
check_root() {  # check_root NAME UPDATES PURPOSE...
    local name=$1 updates=$2 apt=() call i word words
    shift 2
    missing_of "$@"
    for call in "${calls[@]}"; do [[ $call != "apt-get "* ]] || apt+=("$call"); done
    [ "${#apt[@]}" -eq $((updates + 1)) ] ||
        { failed "$name as root: expected $updates update(s) and an install, got: ${calls[*]}"; return; }
    # Each call's words without the -o options and their values, nor other options.
    words_of() {  # words_of CALL: sets words
        local skip=0
        words=""
        for word in ${1#apt-get }; do
            if [ "$skip" -eq 1 ]; then skip=0
            elif [ "$word" = -o ]; then skip=1
            elif [[ $word != -* ]]; then words+=" $word"
            fi
        done
    }
    for ((i = 0; i < updates; i++)); do
        words_of "${apt[i]}"
        [ "$words" = " update" ] || failed "$name as root: call $((i + 1)): ${apt[i]}"
    done
    call=${apt[updates]}
    for word in install -y --no-install-recommends; do
        [[ " $call " == *" $word "* ]] || failed "$name as root: install without $word: $call"
    done
    words_of "$call"
    same_words "${words/ install/}" "$missing" || failed "$name as root: installed [$call], missing [$missing]"
    [[ $call == *"-o DPkg::Lock::Timeout="* ]] || failed "$name as root: the install does not wait for dpkg's lock: $call"
}

# ./workflow: every preset its help lists, as a user and as root. A preset
# named like a list uses that list, and every list is some preset's.
presets=()
while IFS= read -r line; do
    [[ $line =~ ^\ \ ([a-z]+)\  ]] && presets+=("${BASH_REMATCH[1]}")
done < <("$copy/workflow" --help)
[ "${#presets[@]}" -ge 5 ] || failed "./workflow --help lists ${presets[*]}"
# Each preset's lists, from the table in ./workflow.
declare -A preset_purposes
while IFS='|' read -r name purposes _; do
    name=${name// /}
    read -ra words <<<"$purposes"
    [ -z "$name" ] || preset_purposes[$name]=${words[*]}
done < <(sed -n "/^presets='/,/^'/p" "$copy/workflow" | sed '1d;$d')
declare -A covered
for states in none some; do
    set_states $states
    for preset in "${presets[@]}"; do
        purposes=${preset_purposes[$preset]:-}
        for purpose in $purposes; do
            [ -n "${list_packages[$purpose]+set}" ] || failed "./workflow $preset names no list packages/$purpose.txt"
        done
        # The README's two commands: the program, and everything the tests use.
        case $preset in
            run) [ "$purposes" = "build run" ] || failed "./workflow run installs $purposes" ;;
            default) [ "$purposes" = "build run tests package bench" ] || failed "./workflow default installs $purposes" ;;
        esac
        [ -z "${list_packages[$preset]+set}" ] || [[ " $purposes " == *" $preset "* ]] ||
            failed "./workflow $preset does not install packages/$preset.txt"
        for purpose in $purposes; do covered[$purpose]=1; done
        # shellcheck disable=SC2086  # one word a purpose
        {
            run_front_end 1000 "$copy/workflow" "$preset"
            check_user "./workflow $preset ($states installed)" $purposes
            first_path=$work/handover: run_front_end 0 "$copy/workflow" "$preset"
            check_root "./workflow $preset ($states installed)" 1 $purposes
        }
        last=${calls[${#calls[@]} - 1]:-}
        case $preset in
            package) [[ $last == "packaging/build-deb.sh build/package"* ]] || failed "package: handed over to: ${calls[*]}" ;;
            run) [[ " ${calls[*]} " == *" build/run/app/vadrun "* ]] || failed "run: did not start the program: ${calls[*]}" ;;
            *) [ "$last" = "cmake --workflow --preset $preset" ] || failed "$preset: handed over to: ${calls[*]}" ;;
        esac
    done
done
for list in "${all_lists[@]}"; do
    [ -n "${covered[$list]:-}" ] || failed "no preset of ./workflow installs packages/$list.txt"
done

# Another apt holding the package lists' lock for one update: it waits.
set_states some
first_path=$work/handover: STANDIN_LOCKED=1 run_front_end 0 "$copy/workflow" default
check_root "./workflow default, the lists locked once" 2 build run tests package bench
[ "$status" -eq 0 ] || failed "./workflow default as root, the lists locked once: status $status: $output"

# Everything installed: nothing asked, straight to CMake; and with no
# display the run ends with the program's line and one line on what to do,
# and fails.
set_states all
first_path=$work/handover: run_front_end 1000 "$copy/workflow" default
if [ "$status" -ne 0 ] || [ "${calls[*]}" != "cmake --workflow --preset default" ]; then
    failed "./workflow default with everything installed: status $status, ran ${calls[*]}: $output"
fi
first_path=$work/handover: STANDIN_NO_DISPLAY=1 run_front_end 1000 "$copy/workflow" run
[ "$status" -eq 1 ] || failed "./workflow run with no display: status $status"
mapfile -t lines <<<"$output"
if [ "${lines[${#lines[@]} - 2]:-}" != "$no_display" ] || [[ ! ${lines[${#lines[@]} - 1]} =~ X\ session.*vadrun-snapshot ]]; then
    failed "./workflow run with no display does not end with the program's line and the hint: $output"
fi

# Configuring as root with every package missing: CMake asks dpkg nothing
# and apt-get nothing; what is missing, find_package says.
set_states none
run_front_end 0 cmake -S "$source_dir" -B "$work/configure" -DBUILD_TESTING=OFF
[ "${#calls[@]}" -eq 0 ] || failed "configuring as root ran: ${calls[*]}"
[ "$status" -eq 0 ] || failed "configuring as root: status $status: $output"

[ "$fail" -eq 0 ] && echo "every install line as expected"
exit "$fail"
