#!/usr/bin/env bash
# The complete example of docs/install-log.md, taken from the guide as it stands, passes
# kuninst-log check --strict on a machine where its product is installed: no finding, status 0.
# Usage: guide.sh TOOL SOURCE_DIR native|wine|wine32
set -euo pipefail
tool=$1 source=$2 mode=$3
work=$(mktemp -d)
source "$(dirname "$0")/drive.sh"
product="$drive/Program Files/Korvel Notes"
# A 32-bit program under 64-bit Wine finds C:\WINDOWS\SYSTEM32 in syswow64.
if [ "$mode" = native ]; then windows=$drive/WINDOWS system=$drive/WINDOWS/SYSTEM32
elif [ "$mode" = wine32 ]; then windows=$drive/windows system=$drive/windows/syswow64
else windows=$drive/windows system=$drive/windows/system32; fi
winini=$windows/WIN.INI
[ -f "$windows/win.ini" ] && winini=$windows/win.ini
extensions='HKCU\Software\Microsoft\Windows NT\CurrentVersion\Extensions'
cleanup() {
    rm -rf "$work" "$product" "$system/KNRT.DLL"
    [ ! -f "$work.winini" ] || mv "$work.winini" "$winini"
    [ "$mode" = native ] || WINEDEBUG=-all "$wine_loader" reg delete "$extensions" /v knt /f > /dev/null 2>&1 || true
}
trap cleanup EXIT

# The block after the heading "### A complete example", with the CR LF line ends the guide asks for.
perl -ne 'if (/^### A complete example/) { $in = 1; next } if ($in && /^```/) { exit if $open++; next }
          print if $open' "$source/docs/install-log.md" | perl -pe 's/\n/\r\n/' > "$work/INSTALL.LOG"
grep -q '^\*\*\*  ' "$work/INSTALL.LOG" || { echo "no example found in the guide"; exit 1; }

# The product as the example installed it: its files, the entries it wrote, a WIN.INI kept aside.
mkdir -p "$product/Backup" "$system"
for f in NOTES.EXE NOTES.HLP KNVIEW.DLL Backup/NOTES.EXE; do echo x > "$product/$f"; done
echo x > "$system/KNRT.DLL"
printf '[Window]\r\nSize=800x600\r\n' > "$product/NOTES.INI"
[ ! -f "$winini" ] || cp "$winini" "$work.winini"
# The entry, written where the system keeps it: natively in the file; on Windows NT (and Wine) the
# [Extensions] section of WIN.INI is mapped to the user's registry.
entry='C:\PROGRA~1\KORVEL~1\NOTES.EXE ^.knt'
if [ "$mode" = native ]; then
    printf '[Extensions]\r\nknt=%s\r\n' "$entry" >> "$winini"
else
    WINEDEBUG=-all "$wine_loader" reg add "$extensions" /v knt /d "$entry" /f > /dev/null 2>&1
fi
cp "$work/INSTALL.LOG" "$product/INSTALL.LOG"

set +e
if [ "$mode" = native ]; then
    "$tool" --root "$work/root" check --strict 'C:\Program Files\Korvel Notes\INSTALL.LOG' > "$work/out"
else
    "$wine_loader" "$tool" check --strict 'C:\Program Files\Korvel Notes\INSTALL.LOG' > "$work/out"
fi
status=$?
set -e
[ "$status" = 0 ] && [ ! -s "$work/out" ] || { echo "the guide's example: status $status"; cat "$work/out"; exit 1; }
echo "the guide's complete example passes kuninst-log check --strict"
