#!/usr/bin/env bash
# kuninst-log leftovers on a product installed by hand as its log says, then partly removed by
# hand, then wholly: it lists each item still there (status 1), then only those left, then
# "nothing left" (status 0), and changes nothing. Under Wine the product has registry values, a
# tree and a service too. Usage: leftovers.sh TOOL native|wine
set -euo pipefail
tool=$1 mode=$2
work=$(mktemp -d)
source "$(dirname "$0")/drive.sh"
wine() { WINEDEBUG=-all "$wine_loader" "$@" >/dev/null 2>&1; }
cleanup() {
    rm -rf "$work" "$drive/KULEFT" "$drive/KULEFTLOG"
    if [ "$mode" = wine ]; then
        wine reg delete 'HKCU\Software\KorvelLeft' /f || true
        wine reg delete 'HKCU\Software\KorvelLeftTree' /f || true
        wine sc delete KorvelLeftSvc || true
    fi
}
trap cleanup EXIT
cleanup
mkdir -p "$work" "$drive/KULEFT/APP/BACKUP" "$drive/KULEFTLOG"
log='C:\KULEFTLOG\INSTALL.LOG'

# The product as its installation left it.
for f in A.DLL B.DLL BACKUP/B.DLL; do echo x > "$drive/KULEFT/APP/$f"; done
printf '[New]\r\nx=1\r\n' > "$drive/KULEFT/APP/NEW.INI"
printf '[Options]\r\nColor=blue\r\n' > "$drive/KULEFT/APP/APP.INI"
{
    printf '***  INSTALL\r\nTitle: Leftovers Installation\r\nMade Dir: C:\\KULEFT\\APP\r\n'
    printf 'File Copy: C:\\KULEFT\\APP\\A.DLL\r\n'
    printf 'File Copy: C:\\KULEFT\\APP\\B.DLL\r\nBackup Copy: C:\\KULEFT\\APP\\BACKUP\\B.DLL\r\n'
    printf 'INI New: \r\nINI File: C:\\KULEFT\\APP\\NEW.INI\r\n'
    # An entry of the INI file the log creates: the file is the leftover, not the entry.
    printf 'INI File: C:\\KULEFT\\APP\\NEW.INI\r\nINI Sect: New\r\nINI Item: x\r\nINI Val: 1\r\nINI Old: 0\r\n'
    printf 'INI File: C:\\KULEFT\\APP\\APP.INI\r\nINI Sect: Options\r\nINI Item: Color\r\nINI Val: blue\r\nINI Old: red\r\n'
    printf 'RegDB Key: Software\\KorvelLeft\r\nRegDB Val: on\r\nRegDB Name: Notes\r\nRegDB Root: 1\r\n'
    printf 'RegDB Key: Software\\KorvelLeft\r\nRegDB Val: 2\r\nRegDB Name: Level\r\nRegDB Type: 3\r\nRegDB Root: 1\r\nRegDB Old: 1\r\n'
    printf 'RegDB Tree: Software\\KorvelLeftTree\r\nRegDB Root: 1\r\n'
    printf 'Create Service: KorvelLeftSvc\r\n'
} > "$drive/KULEFTLOG/INSTALL.LOG"
if [ "$mode" = wine ]; then
    wine reg add 'HKCU\Software\KorvelLeft' /v Notes /d on /f
    wine reg add 'HKCU\Software\KorvelLeft' /v Level /t REG_DWORD /d 2 /f
    wine reg add 'HKCU\Software\KorvelLeftTree\Sub' /v x /d y /f
    wine sc create KorvelLeftSvc 'binPath=' 'C:\windows\system32\notepad.exe'
fi

leftovers() {  # its options as arguments; output in $work/out, status in $work/status
    set +e
    if [ "$mode" = native ]; then
        "$tool" leftovers "$@" --root "$work/root" "$log" > "$work/out"
    else
        "$wine_loader" "$tool" leftovers "$@" "$log" > "$work/out"
    fi
    echo $? > "$work/status"
    set -e
}

expect() {  # context, status, then every line the output holds (sorted), exactly
    local context=$1 status=$2
    shift 2
    printf '%s\n' "$@" | sort > "$work/expected"
    sort "$work/out" > "$work/actual"
    [ "$(cat "$work/status")" = "$status" ] || { echo "$context: status $(cat "$work/status"), expected $status"; cat "$work/out"; exit 1; }
    diff -u "$work/expected" "$work/actual" || { echo "$context: other lines than expected"; exit 1; }
    if grep -q $'\r' "$work/out"; then echo "$context: CR in the output"; exit 1; fi
}

registry_lines=()
if [ "$mode" = wine ]; then
    registry_lines=('registry value: HKEY_CURRENT_USER\Software\KorvelLeft value "Level" (not its old data)'
                    'registry value: HKEY_CURRENT_USER\Software\KorvelLeft value "Notes" (created)'
                    'registry tree: HKEY_CURRENT_USER\Software\KorvelLeftTree'
                    'service: KorvelLeftSvc')
fi
leftovers
expect "installed" 1 \
    'file: C:\KULEFT\APP\A.DLL' 'kept on purpose: file: C:\KULEFT\APP\B.DLL (installed over an earlier file)' 'backup copy: C:\KULEFT\APP\BACKUP\B.DLL' \
    'directory: C:\KULEFT\APP\' 'INI file: C:\KULEFT\APP\NEW.INI' \
    'INI entry: C:\KULEFT\APP\APP.INI [Options] Color=blue (not its old value)' "${registry_lines[@]}"

# Partly removed by hand: a file, the created INI file, the INI entry put back, the created value,
# the tree and the service.
rm "$drive/KULEFT/APP/A.DLL" "$drive/KULEFT/APP/NEW.INI"
printf '[Options]\r\nColor=red\r\n' > "$drive/KULEFT/APP/APP.INI"
registry_lines=()
if [ "$mode" = wine ]; then
    wine reg delete 'HKCU\Software\KorvelLeft' /v Notes /f
    wine reg delete 'HKCU\Software\KorvelLeftTree' /f
    wine sc delete KorvelLeftSvc
    registry_lines=('registry value: HKEY_CURRENT_USER\Software\KorvelLeft value "Level" (not its old data)')
fi
leftovers
expect "partly removed" 1 \
    'kept on purpose: file: C:\KULEFT\APP\B.DLL (installed over an earlier file)' 'backup copy: C:\KULEFT\APP\BACKUP\B.DLL' 'directory: C:\KULEFT\APP\' \
    "${registry_lines[@]}"

# Wholly removed: the folder goes, the changed value holds its old data again.
rm -r "$drive/KULEFT"
[ "$mode" = native ] || wine reg add 'HKCU\Software\KorvelLeft' /v Level /t REG_DWORD /d 1 /f
leftovers
expect "wholly removed" 0 'nothing left'
[ -f "$drive/KULEFTLOG/INSTALL.LOG" ] || { echo "the log was removed"; exit 1; }
# --rollback: only the last section counts, and a file it replaced is the earlier file again once
# its backup is put back.
mkdir -p "$drive/KULEFT/APP/BACKUP"
for f in A.DLL B.DLL C.DLL BACKUP/B.DLL; do echo x > "$drive/KULEFT/APP/$f"; done
{
    printf '***  INSTALL\r\nTitle: Leftovers Installation\r\nFile Copy: C:\\KULEFT\\APP\\A.DLL\r\n'
    printf 'File Copy: C:\\KULEFT\\APP\\B.DLL\r\n'
    printf '***  UPGRADE\r\nTitle: Leftovers Upgrade\r\n'
    printf 'File Copy: C:\\KULEFT\\APP\\B.DLL\r\nBackup Copy: C:\\KULEFT\\APP\\BACKUP\\B.DLL\r\n'
    printf 'File Copy: C:\\KULEFT\\APP\\C.DLL\r\n'
} > "$drive/KULEFTLOG/INSTALL.LOG"
leftovers --rollback
expect "before the rollback" 1 'file: C:\KULEFT\APP\C.DLL' 'backup copy: C:\KULEFT\APP\BACKUP\B.DLL'
rm "$drive/KULEFT/APP/C.DLL"
mv "$drive/KULEFT/APP/BACKUP/B.DLL" "$drive/KULEFT/APP/B.DLL"
leftovers --rollback
expect "rolled back" 0 'nothing left'
leftovers
expect "the first section is still there" 1 'file: C:\KULEFT\APP\A.DLL' 'file: C:\KULEFT\APP\B.DLL'

# What the uninstall keeps on purpose is listed apart and leaves the status at 0: a system file
# and a file installed over an earlier one. A backup copy the log also installs as a file is
# listed once; the folder of a log copy kept elsewhere is no leftover, even with more in it.
if [ "$mode" = native ]; then system='C:\WINDOWS\SYSTEM32' sysdir=$drive/WINDOWS/SYSTEM32
elif [ "$mode" = wine32 ]; then system='C:\windows\syswow64' sysdir=$drive/windows/syswow64
else system='C:\windows\system32' sysdir=$drive/windows/system32; fi
mkdir -p "$sysdir" "$drive/KULEFT/APP/BACKUP"
echo x > "$sysdir/KULEFT.DLL"
echo x > "$drive/KULEFT/APP/BACKUP/B.DLL"
echo notes > "$drive/KULEFTLOG/NOTES.TXT"
trap 'rm -f "$sysdir/KULEFT.DLL"; cleanup' EXIT
{
    printf '***  INSTALL\r\nTitle: Leftovers Installation\r\nFile Copy: %s\\KULEFT.DLL\r\n' "$system"
    printf 'File Copy: C:\\KULEFT\\APP\\B.DLL\r\nBackup Copy: C:\\KULEFT\\APP\\BACKUP\\B.DLL\r\n'
    printf 'File Copy: C:\\KULEFT\\APP\\BACKUP\\B.DLL\r\n'
} > "$drive/KULEFTLOG/INSTALL.LOG"
kept=("kept on purpose: system file: $system\\KULEFT.DLL (system files go only when selected)"
      'kept on purpose: file: C:\KULEFT\APP\B.DLL (installed over an earlier file)')
leftovers
expect "a backup copy installed as a file" 1 'file: C:\KULEFT\APP\BACKUP\B.DLL' "${kept[@]}"
rm "$drive/KULEFT/APP/BACKUP/B.DLL"
leftovers
expect "what is kept on purpose" 0 "${kept[@]}" 'nothing left'
# The same as one JSON object: what is kept on purpose is of kind "kept", and the status stays 0.
leftovers --format=json
python3 - "$work/out" "$(cat "$work/status")" <<'PY' || { echo "leftovers' JSON is not the documented report"; cat "$work/out"; exit 1; }
import json, sys
report = json.load(open(sys.argv[1]))
assert report["command"] == "leftovers" and report["status"] == 0 == int(sys.argv[2]), report
kinds = sorted((e["kind"], e["action"]) for e in report["entries"])
assert kinds == [("heading", ""), ("kept", "kept on purpose: file"), ("kept", "kept on purpose: system file")], kinds
assert all(e["line"] is None for e in report["entries"]), report["entries"]
PY
echo "kuninst-log leftovers listed what was left, and then nothing"
