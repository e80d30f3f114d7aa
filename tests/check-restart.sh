#!/usr/bin/env bash
# Checks the restart program: a Windows GUI executable without any C runtime whose only imports are
# the seven system calls it makes, and (given the uninstaller too) that the uninstaller carries it
# byte for byte. Usage: tests/check-restart.sh [_MSRSTRT.EXE [KUNINST.EXE]]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/win32/src/restart/_MSRSTRT.EXE}
carrier=${2:-}

fail() {
    echo "check-restart: FAILED: $exe: $*" >&2
    exit 1
}

[ -f "$exe" ] || fail "not built"
objdump=i686-w64-mingw32-objdump
headers=$("$objdump" -p "$exe" 2>/dev/null) || headers=''
if ! grep -q 'file format pei-i386' <<<"$headers"; then
    objdump=x86_64-w64-mingw32-objdump
    headers=$("$objdump" -p "$exe") || fail "objdump cannot read it"
    grep -q 'file format pei-x86-64' <<<"$headers" || fail "neither an i386 nor an x86-64 PE file"
    grep -qE '^Magic[[:space:]]+020b' <<<"$headers" || fail "not PE32+: $(grep -m1 '^Magic' <<<"$headers")"
else
    grep -qE '^Magic[[:space:]]+010b' <<<"$headers" || fail "not PE32: $(grep -m1 '^Magic' <<<"$headers")"
    # The shipped one must load on every NT system, NT 4.0 included.
    grep -qE '^MajorSubsystemVersion[[:space:]]+4$' <<<"$headers" ||
        fail "needs a newer system: $(grep -m1 '^MajorSubsystemVersion' <<<"$headers")"
fi
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI program: $(grep -m1 '^Subsystem' <<<"$headers")"

# Exactly these imports, each from its DLL: anything more means a runtime or a helper crept in.
expected='advapi32.dll:AdjustTokenPrivileges
advapi32.dll:LookupPrivilegeValueA
advapi32.dll:OpenProcessToken
kernel32.dll:GetCurrentProcess
kernel32.dll:GetModuleFileNameA
kernel32.dll:MoveFileExA
user32.dll:ExitWindowsEx'
imports=$(awk '
    /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
    dll != "" && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ { print dll ":" $3 }
    /^[[:space:]]*$/ { }
' <<<"$headers" | sort -u)
[ "$imports" = "$expected" ] || fail "imports differ from the seven system calls:
$(diff <(echo "$expected") <(echo "$imports") || true)"

# No C runtime: its start-up code brings the .CRT and .tls sections and runtime strings.
sections=$("$objdump" -h "$exe" | awk '/^ +[0-9]+ / { print $2 }' | tr '\n' ' ')
for section in .CRT .tls .bss; do
    case " $sections " in *" $section "*) fail "has the C runtime's section $section (sections: $sections)" ;; esac
done
if grep -aqE 'mingw|msvcrt|Mingw runtime|_pei386_runtime_relocator' "$exe"; then
    fail "carries C runtime code or names"
fi
size=$(stat -c %s "$exe")
[ "$size" -le 8192 ] || fail "$size bytes: more than one small function"

if [ -n "$carrier" ]; then
    [ -f "$carrier" ] || fail "the uninstaller $carrier is not built"
    python3 - "$exe" "$carrier" <<'PY' || fail "$carrier does not carry it"
import sys
program = open(sys.argv[1], 'rb').read()
sys.exit(0 if program in open(sys.argv[2], 'rb').read() else 1)
PY
fi

echo "check-restart: $exe: $size bytes, sections: $sections imports:" $(cut -d: -f2 <<<"$imports")
