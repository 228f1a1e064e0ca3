#!/bin/sh
# The portable zip as a Windows user unpacks it: one folder holding the two
# builds, the licence and the README, whose lines end as Notepad expects,
# CR LF, every one of them.
# Usage: zip_contents.sh ZIP
set -u
zip=$1
failed=0
fail() { echo "$*" >&2; failed=1; }

folder=$(basename "$zip" .zip)
names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ') || { echo "cannot read $zip" >&2; exit 1; }
expected="$folder/LICENSE.txt $folder/README.txt $folder/vadrun.com $folder/vadrun.exe "
[ "$names" = "$expected" ] || fail "the zip holds $names, not $expected"
for text in LICENSE.txt README.txt; do
    lines=$(unzip -p "$zip" "$folder/$text" | wc -l)
    windows_lines=$(unzip -p "$zip" "$folder/$text" | grep -c "$(printf '\r')\$")
    [ "$lines" -gt 0 ] && [ "$lines" = "$windows_lines" ] ||
        fail "$text: $windows_lines of its $lines lines end with CR LF"
done
exit $failed
