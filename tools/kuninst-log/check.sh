#!/usr/bin/env bash
# Runs kuninst-log on a multi-section fixture log placed at C:\KULOG\APP\INSTALL.LOG and compares
# its output with the fixture's expected model. Usage: check.sh TOOL SOURCE_DIR native|wine|wine32
# (wine32: a 32-bit build, whose system directory is the one its Wine gives a 32-bit program:
# syswow64 in wow64 mode, system32 in a 32-bit Wine)
set -euo pipefail
tool=$1 source=$2 mode=$3
logs=$source/tests/unit/logs
work=$(mktemp -d)
trap 'rm -rf "$work"; [ "$mode" != native ] && rm -rf "$WINEPREFIX/drive_c/KULOG"' EXIT

source "$(dirname "$0")/drive.sh"
if [ "$mode" = native ]; then
    system='C:\WINDOWS\SYSTEM32'
else
    system='C:\windows\system32'
fi
rm -rf "$drive/KULOG"
mkdir -p "$drive/KULOG/APP"
cp "$logs/lookahead.log" "$drive/KULOG/APP/INSTALL.LOG"
echo x > "$drive/KULOG/APP/A.DLL"

expected_model() {
    printf 'log=C:\\KULOG\\APP\\INSTALL.LOG\n'
    sed "s/%SYS%/$(printf '%s' "$system" | sed 's/\\/\\\\/g')/" "$logs/lookahead.expected"
    printf 'windowCaption=Uninstall Look-ahead\nmessageBox.count=0\nleftOut.count=1\n'
    printf 'leftOut[0].offset=53\nleftOut[0].record=Icon Group\nleftOut[0].reason=the Icon Name line is missing\n'
}

# Runs the tool on a log (the first argument; the rest are the tool's): natively with the folder
# that stands for the drives, under Wine as it is.
tool_on() {
    local log=$1
    shift
    if [ "$mode" = native ]; then
        "$tool" "$@" --root "$work/root" "$log"
    else
        "$wine_loader" "$tool" "$@" "$log" | tr -d '\r'
    fi
}

tool_on 'C:\KULOG\APP\INSTALL.LOG' > "$work/actual"
# A 32-bit program's system folder is whichever its Wine gives it; the model must name one of the two.
if [ "$mode" = wine32 ]; then
    system=$(sed -n 's/^systemDirectory=//p' "$work/actual")
    echo "$system" | grep -Eqix 'C:\\windows\\(system32|syswow64)' ||
        { echo "a 32-bit program's system folder is not C:\windows\system32 or syswow64: $system"; exit 1; }
fi
expected_model > "$work/expected"
diff -u "$work/expected" "$work/actual"
echo "kuninst-log printed the expected model"

# Records left out are named with their offset and reason: a changed value whose old data does not
# fit the line buffer, and a registry tree that names a whole root.
long=$(printf 'v%.0s' $(seq 1 2100))
printf '***  A\r\nTitle: A\r\nRegDB Key: K\r\nRegDB Val: x\r\nRegDB Old: %s\r\nRegDB Tree: \\Software\r\n' "$long" \
    > "$drive/KULOG/APP/INSTALL.LOG"
tool_on 'C:\KULOG\APP\INSTALL.LOG' > "$work/actual"
cat > "$work/expected" <<'EXPECTED'
RegKeyList.count=0
RegTreeList.count=0
RegEditList.count=0
leftOut.count=2
leftOut[0].offset=18
leftOut[0].record=RegDB Key
leftOut[0].reason=a line is too long for the line buffer
leftOut[1].offset=2159
leftOut[1].record=RegDB Tree
leftOut[1].reason=the tree key is empty or begins with a backslash: it names a whole root
EXPECTED
grep -E '^(RegEditList|RegKeyList|RegTreeList)\.count=|^leftOut' "$work/actual" | diff -u "$work/expected" -
echo "kuninst-log named the records it left out"

# preview: what an automatic uninstall and a rollback would do with a two-section log, decided as
# the uninstaller decides, and nothing on the disk changed by it.
printf '***  A\r\nTitle: Preview Installation\r\nFile Copy: C:\\KULOG\\APP\\A.DLL\r\nFile Copy: C:\\KULOG\\APP\\B.DLL\r\nBackup Copy: C:\\KULOG\\APP\\B.BAK\r\nMade Dir: C:\\KULOG\\APP\r\nRegDB Tree: Software\\KorvelCheck\r\nRegDB Root: 1\r\n***  B\r\nTitle: Preview Upgrade\r\nFile Copy: C:\\KULOG\\APP\\C.DLL\r\n' \
    > "$drive/KULOG/APP/INSTALL.LOG"
for f in A.DLL B.DLL B.BAK C.DLL; do echo "$f" > "$drive/KULOG/APP/$f"; done
preview() { tool_on 'C:\KULOG\APP\INSTALL.LOG' preview "$1"; }
expect_lines() {  # file, then the lines it must hold
    local file=$1 line
    shift
    for line in "$@"; do
        grep -Fxq -- "$line" "$file" || { echo "missing: $line"; cat "$file"; exit 1; }
    done
}
preview --automatic > "$work/actual"
expect_lines "$work/actual" \
    'preview: automatic uninstall of C:\KULOG\APP\INSTALL.LOG, sections 1 to 2, nothing changed' \
    '  remove file: C:\KULOG\APP\A.DLL' \
    '  keep: C:\KULOG\APP\B.DLL (installed over an earlier file: its backup is kept for a rollback)' \
    '  remove file: C:\KULOG\APP\C.DLL' \
    '  delete install log: C:\KULOG\APP\INSTALL.LOG' \
    '  delete registry tree: HKEY_CURRENT_USER\Software\KorvelCheck'
preview --rollback > "$work/actual"
size=$(grep -boa '\*\*\*  B' "$drive/KULOG/APP/INSTALL.LOG" | cut -d: -f1)  # where the second section begins
expect_lines "$work/actual" \
    '  keep: C:\KULOG\APP\A.DLL (recorded by section 1; the rollback undoes section 2 only)' \
    '  remove file: C:\KULOG\APP\C.DLL' \
    "  cut install log: C:\\KULOG\\APP\\INSTALL.LOG to $size bytes, before the last installation" \
    '  skip: HKEY_CURRENT_USER\Software\KorvelCheck (recorded by section 1; the rollback undoes section 2 only)'
preview --custom-all > "$work/actual"
expect_lines "$work/actual" \
    '  remove file: C:\KULOG\APP\B.DLL' \
    '  keep: C:\KULOG\APP\INSTALL.LOG (a custom run keeps the log)' \
    '  remove directory with everything in it: C:\KULOG\APP (the install log in it too; the Windows and system folders are spared)'
for f in A.DLL B.DLL B.BAK C.DLL INSTALL.LOG; do
    [ -f "$drive/KULOG/APP/$f" ] || { echo "the preview removed $f"; exit 1; }
done
if preview --everything >/dev/null 2>&1; then echo "an unknown run option was taken"; exit 1; fi
echo "kuninst-log preview said what the uninstall would do and changed nothing"

# A log read only in part and a record with a relative path: both are named with their offsets,
# and the preview keeps the log for what stays undone.
printf '***  A\r\nTitle: A\r\nFile Copy: APP\\A.DLL\r\nCreate Service: S\r\n\000rest\r\nCreate Service: T\r\n' \
    > "$drive/KULOG/APP/INSTALL.LOG"
tool_on 'C:\KULOG\APP\INSTALL.LOG' > "$work/actual"
cat > "$work/expected" <<'EXPECTED'
ServiceList.count=1
leftOut.count=2
leftOut[0].offset=18
leftOut[0].record=File Copy
leftOut[0].reason=the path is not absolute: it would name a place under the current directory
leftOut[1].offset=59
leftOut[1].record=
leftOut[1].reason=a line begins with a NUL byte: the log is read no further and is kept
EXPECTED
grep -E '^ServiceList\.count=|^leftOut' "$work/actual" | diff -u "$work/expected" -
preview --automatic > "$work/actual"
expect_lines "$work/actual" \
    '  keep: C:\KULOG\APP\INSTALL.LOG (the log was read only in part: the rest stays to be undone)'
echo "kuninst-log named a log read in part and a relative path"
# Places all programs share: records that name one in any spelling are left out with their reason,
# and the preview keeps what the run's guard keeps (the log's own folder when that is the
# temporary folder, a file named after a device).
windows=${system%\\*}
if [ "$mode" = native ]; then tempname=TEMP; temp=$drive/WINDOWS/TEMP; else tempname=temp; temp=$drive/windows/temp; fi
mkdir -p "$temp"
trap 'rm -rf "$work" "$temp/KUCHECK.LOG"; [ "$mode" = wine ] && rm -rf "$WINEPREFIX/drive_c/KULOG"' EXIT
printf '***  A\r\nTitle: Guard\r\nFile Tree: %s\\..\\*.*\r\nFile Tree: C:\\KULOG\\..\\..\r\nMade Dir: C:\\KULOG\\APP\r\nFile Copy: C:\\KULOG\\APP\\CON\r\nRegDB Tree: Software\r\nRegDB Root: 1\r\nRegDB Tree: Software\\KorvelCheck\r\nRegDB Root: 1\r\n' \
    "$system" > "$temp/KUCHECK.LOG"
[ "$mode" = native ] && echo device > "$drive/KULOG/APP/CON"
guard_log="$windows\\$tempname\\KUCHECK.LOG"
run_tool() { tool_on "$guard_log" "$@"; }
offset() { grep -boa -- "$1" "$temp/KUCHECK.LOG" | head -1 | cut -d: -f1; }
run_tool > "$work/actual" || true
expect_lines "$work/actual" \
    'leftOut.count=3' \
    "leftOut[0].offset=$(offset 'File Tree: C')" \
    'leftOut[0].reason=a place all programs share: a root, a system or shell folder, or a parent of one' \
    "leftOut[1].offset=$(offset 'File Tree: C:.KULOG')" \
    'leftOut[1].record=File Tree' \
    "leftOut[2].offset=$(offset 'RegDB Tree: Software')" \
    'leftOut[2].record=RegDB Tree' \
    'leftOut[2].reason=a registry key all programs share: a whole root, a top key or a shared key' \
    'RegTreeList.count=1'
run_tool preview > "$work/actual"
expect_lines "$work/actual" \
    "  keep: $windows\\$tempname\\ (a place all programs share)" \
    '  remove empty directories: C:\KULOG\APP (files in it are kept)' \
    '  delete registry tree: HKEY_CURRENT_USER\Software\KorvelCheck'
if [ "$mode" = native ]; then
    expect_lines "$work/actual" '  keep: C:\KULOG\APP\CON (it names a device, not a file)'
fi
echo "kuninst-log left out the places all programs share and previewed the run's guard"

# The preview lists the records the reader left out, at their lines; names each value's type and
# the data written; and writes nothing back into an INI file the same run deletes.
printf '[Window]\r\nSize=800x600\r\n' > "$drive/KULOG/APP/NEW.INI"
{
    printf '***  A\r\nTitle: Data\r\nFile Copy: APP\\A.DLL\r\n'
    printf 'INI New: \r\nINI File: C:\\KULOG\\APP\\NEW.INI\r\n'
    printf 'INI File: C:\\KULOG\\APP\\NEW.INI\r\nINI Sect: Window\r\nINI Item: Size\r\nINI Val: 800x600\r\nINI Old: 640x480\r\n'
    printf 'RegDB Key: Software\\KorvelCheck\r\nRegDB Val: 3\r\nRegDB Name: Level\r\nRegDB Type: 3\r\nRegDB Root: 1\r\nRegDB Old: 258\r\n'
    printf 'RegDB Key: Software\\KorvelCheck\r\nRegDB Val: x\r\nRegDB Name: Paths\r\nRegDB Type: 2\r\nRegDB Root: 1\r\nRegDB Old: C:\\A\r\nRegDB Old: C:\\B\r\n'
    printf 'RegDB Key: Software\\KorvelCheck\r\nRegDB Val: x\r\nRegDB Name: Blob\r\nRegDB Type: 4\r\nRegDB Root: 1\r\nRegDB Old: 0aff\r\n'
} > "$drive/KULOG/APP/INSTALL.LOG"
preview --automatic > "$work/actual"
expect_lines "$work/actual" \
    'records left out: the uninstall leaves what they name as it is' \
    '  left out: File Copy: APP\A.DLL (line 3: the path is not absolute: it would name a place under the current directory)' \
    '  delete INI file: C:\KULOG\APP\NEW.INI' \
    '  skip: C:\KULOG\APP\NEW.INI [Window] Size (the file is deleted in phase 5)' \
    '  write back registry value: HKEY_CURRENT_USER\Software\KorvelCheck value "Level" = REG_DWORD 258 (0x102)' \
    '  write back registry value: HKEY_CURRENT_USER\Software\KorvelCheck value "Paths" = REG_MULTI_SZ "C:\A" "C:\B"' \
    '  write back registry value: HKEY_CURRENT_USER\Software\KorvelCheck value "Blob" = REG_BINARY 0a ff'
if grep -q 'write back INI entry' "$work/actual"; then echo "a write-back into a deleted INI file"; cat "$work/actual"; exit 1; fi
tool_on 'C:\KULOG\APP\INSTALL.LOG' preview --format=json > "$work/actual"
python3 - "$work/actual" <<'PY' || { echo "the preview's JSON is not the documented report"; cat "$work/actual"; exit 1; }
import json, sys
report = json.load(open(sys.argv[1]))
assert report["command"] == "preview" and report["status"] == 0, report
left = [e for e in report["entries"] if e["kind"] == "left out"]
assert len(left) == 1 and left[0]["line"] == 3 and left[0]["column"] == 1 and left[0]["item"] == "File Copy: APP\\A.DLL", left
tree = [e for e in report["entries"] if e["action"] == "write back registry value"]
assert len(tree) == 3 and all(e["phase"] == 15 and e["kind"] == "do" for e in tree), tree
PY
echo "kuninst-log preview listed the records left out, the data written back, and no write into a deleted file"
