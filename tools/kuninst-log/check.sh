#!/usr/bin/env bash
# Runs kuninst-log on a multi-section fixture log placed at C:\KULOG\APP\INSTALL.LOG and compares
# its output with the fixture's expected model. Usage: check.sh TOOL SOURCE_DIR native|wine
set -euo pipefail
tool=$1 source=$2 mode=$3
logs=$source/tests/unit/logs
work=$(mktemp -d)
trap 'rm -rf "$work"; [ "$mode" = wine ] && rm -rf "$WINEPREFIX/drive_c/KULOG"' EXIT

if [ "$mode" = native ]; then
    drive=$work/root/C
    system='C:\WINDOWS\SYSTEM32'
else
    : "${WINEPREFIX:?the Wine prefix of the test run}"
    drive=$WINEPREFIX/drive_c
    system='C:\windows\system32'
fi
rm -rf "$drive/KULOG"
mkdir -p "$drive/KULOG/APP"
cp "$logs/lookahead.log" "$drive/KULOG/APP/INSTALL.LOG"
echo x > "$drive/KULOG/APP/A.DLL"

{
    printf 'log=C:\\KULOG\\APP\\INSTALL.LOG\n'
    sed "s/%SYS%/$(printf '%s' "$system" | sed 's/\\/\\\\/g')/" "$logs/lookahead.expected"
    printf 'windowCaption=Uninstall Look-ahead\nmessageBox.count=0\nleftOut.count=0\n'
} > "$work/expected"

if [ "$mode" = native ]; then
    "$tool" --root "$work/root" 'C:\KULOG\APP\INSTALL.LOG' > "$work/actual"
else
    /usr/lib/wine/wine64 "$tool" 'C:\KULOG\APP\INSTALL.LOG' | tr -d '\r' > "$work/actual"
fi
diff -u "$work/expected" "$work/actual"
echo "kuninst-log printed the expected model"

# Records left out are named with their offset and reason: a changed value whose old data does not
# fit the line buffer, and a registry tree that names a whole root.
long=$(printf 'v%.0s' $(seq 1 2100))
printf '***  A\r\nTitle: A\r\nRegDB Key: K\r\nRegDB Val: x\r\nRegDB Old: %s\r\nRegDB Tree: \\Software\r\n' "$long" \
    > "$drive/KULOG/APP/INSTALL.LOG"
if [ "$mode" = native ]; then
    "$tool" --root "$work/root" 'C:\KULOG\APP\INSTALL.LOG' > "$work/actual"
else
    /usr/lib/wine/wine64 "$tool" 'C:\KULOG\APP\INSTALL.LOG' | tr -d '\r' > "$work/actual"
fi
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
