#!/bin/sh
# vadrun.exe as Windows sees it before running it: a console program that
# imports only Windows' own DLLs, with its icon, version information and
# per-monitor DPI-aware manifest as resources.
# Usage: exe_identity.sh OBJDUMP WRESTOOL EXE VERSION
set -u
objdump=$1 wrestool=$2 exe=$3 version=$4
failed=0
fail() { echo "$*" >&2; failed=1; }

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe" >&2; exit 1; }
echo "$headers" | grep -q 'Subsystem.*(Windows CUI)' || fail "not a console (CUI) program"
imports=$(echo "$headers" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$imports" = "GDI32.DLL GLU32.DLL KERNEL32.DLL MSVCRT.DLL OPENGL32.DLL USER32.DLL " ] ||
    fail "imports $imports, not Windows' own DLLs alone"

resources=$("$wrestool" -l "$exe")
echo "$resources" | grep -q 'type=group_icon' || fail "no icon"
# VERSIONINFO's strings are UTF-16; tr leaves their ASCII.
strings=$("$wrestool" -x --raw -t 16 "$exe" | tr -d '\000')
for value in "ProductName" "vadrun" "ProductVersion$version" "FileVersion$version" \
             "CompanyNameThe vadrun developers" "LegalCopyrightCopyright (c) The vadrun developers. MIT License."; do
    case $strings in *"$value"*) ;; *) fail "no \"$value\" in the version information" ;; esac
done
manifest=$("$wrestool" -x --raw -t 24 "$exe")
case $manifest in *'<dpiAwareness'*'PerMonitorV2'*) ;; *) fail "the manifest declares no per-monitor DPI awareness" ;; esac
exit $failed
