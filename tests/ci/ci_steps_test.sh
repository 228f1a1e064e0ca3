#!/usr/bin/env bash
# CI runs what the guide says it runs: every command in the block of
# CONTRIBUTING.md's "CI" section is a step of .ci/run, as a line of its own
# and not commented out, so that a platform or a purpose cannot drop out of
# CI while the guide still promises it.
# Usage: ci_steps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1

# The first sh block under "## CI", each command without its comment.
promised=$(awk '
    /^## / { in_ci = ($0 == "## CI") }
    in_ci && /^```sh$/ { in_block = 1; next }
    in_block && /^```$/ { exit }
    in_block { sub(/[ \t]+#.*/, ""); sub(/[ \t]+$/, ""); if ($0 != "") print }
' "$source_dir/CONTRIBUTING.md")
[ -n "$promised" ] || { echo "FAIL: no sh block of commands under \"## CI\" in CONTRIBUTING.md"; exit 1; }

# The commands that .ci/run hands to its step function.
run=$(sed -n 's/^step[ \t][ \t]*//p' "$source_dir/.ci/run" | sed 's/[ \t][ \t]*#.*//; s/[ \t]*$//')

missing=0
while IFS= read -r command; do
    if ! grep -qxF -- "$command" <<<"$run"; then
        echo "FAIL: the guide says CI runs \"$command\", which is no step of .ci/run"
        missing=$((missing + 1))
    fi
done <<<"$promised"
echo "$(wc -l <<<"$promised") commands promised, $missing of them missing"
[ "$missing" -eq 0 ]
