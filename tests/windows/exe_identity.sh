#!/bin/sh
# vadrun.exe or vadrun.com as Windows sees it before running it: a program
# of the subsystem given that imports only Windows' own DLLs, with its icon,
# version information and per-monitor DPI-aware manifest as resources.
# Usage: exe_identity.sh OBJDUMP WRESTOOL ICOTOOL EXE VERSION SUBSYSTEM
set -u
objdump=$1 wrestool=$2 icotool=$3 exe=$4 version=$5 subsystem=$6
failed=0
fail() { echo "$*" >&2; failed=1; }

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe" >&2; exit 1; }
echo "$headers" | grep -q "Subsystem.*($subsystem)" || fail "not a $subsystem program"
imports=$(echo "$headers" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$imports" = "GDI32.DLL GLU32.DLL KERNEL32.DLL MSVCRT.DLL OPENGL32.DLL USER32.DLL " ] ||
    fail "imports $imports, not Windows' own DLLs alone"

resources=$("$wrestool" -l "$exe")
echo "$resources" | grep -q 'type=group_icon' || fail "no icon"
# A picture of its own for every size Windows shows, from the title bar's 16
# to the 256 of large tiles. icotool reads the .ico from a file: from a pipe
# it cannot reach the PNG entry.
work=$(mktemp -d ./exe-identity.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
"$wrestool" -x -t 14 "$exe" >"$work/vadrun.ico"
sizes=$("$icotool" -l "$work/vadrun.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 32x32 48x48 64x64 128x128 256x256 " ] || fail "the icon holds $sizes, not 16 to 256 pixels"
# VERSIONINFO's strings are UTF-16; tr leaves their ASCII.
strings=$("$wrestool" -x --raw -t 16 "$exe" | tr -d '\000')
for value in "ProductName" "vadrun" "ProductVersion$version" "FileVersion$version" \
             "CompanyNameThe vadrun developers" "LegalCopyrightCopyright (c) The vadrun developers. MIT License."; do
    case $strings in *"$value"*) ;; *) fail "no \"$value\" in the version information" ;; esac
done
manifest=$("$wrestool" -x --raw -t 24 "$exe")
case $manifest in *'<dpiAwareness'*'PerMonitorV2'*) ;; *) fail "the manifest declares no per-monitor DPI awareness" ;; esac
exit $failed
