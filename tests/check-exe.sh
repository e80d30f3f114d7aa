#!/usr/bin/env bash
# Checks the shipped program: a 32-bit (PE32, i386) Windows GUI executable that imports only DLLs
# every Windows has, at most 176 KB, with the project's version in its version resource, and the
# application manifests of the three programs of its build (tests/check-manifest.sh).
# Usage: tests/check-exe.sh [path to KUNINST.EXE]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/win32/src/KUNINST.EXE}
objdump=i686-w64-mingw32-objdump

fail() {
    echo "check-exe: FAILED: $exe: $*" >&2
    exit 1
}

[ -f "$exe" ] || fail "not built"
headers=$("$objdump" -p "$exe") || fail "objdump cannot read it"

grep -q 'file format pei-i386' <<<"$headers" || fail "not an i386 PE file: $(grep -m1 'file format' <<<"$headers")"
grep -qE '^Magic[[:space:]]+010b' <<<"$headers" || fail "not PE32: $(grep -m1 '^Magic' <<<"$headers")"
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI program: $(grep -m1 '^Subsystem' <<<"$headers")"

# The system DLLs the program may import; anything else (a C++ runtime DLL, a pthread DLL, a
# library of some product) would be missing on a clean machine.
allowed=' kernel32.dll user32.dll gdi32.dll advapi32.dll comdlg32.dll shell32.dll msvcrt.dll '
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "no import table found"
bad=''
for dll in $imports; do
    case "$allowed" in *" $dll "*) ;; *) bad="$bad $dll" ;; esac
done
[ -z "$bad" ] || fail "imports non-system DLLs:$bad"
# The shell's folder call is loaded by name when the shared folders are first asked for: a static
# import of shell32 would keep the program from starting where the shell lacks that call.
! grep -qx 'shell32.dll' <<<"$imports" || fail "imports shell32.dll statically"

# The program is built without exceptions; a bounds-checked call of the C++ library (substr, at,
# std::string) still links the library's exception code and triples the program's size.
if grep -aqE 'std::bad_alloc|std::bad_cast|basic_string(_view)?::' "$exe"; then
    fail "links the C++ library's exception code (a substr, at or std::string in the program?)"
fi

# The threads library's start-up (it imports AddVectoredExceptionHandler) comes with the C++
# library's guard of a function-local static that is initialised at run time.
if grep -qE '^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+AddVectoredExceptionHandler$' <<<"$headers"; then
    fail "links the threads library (a function-local static initialised at run time?)"
fi

# Vendors ship the program inside every product: 176 KB at most, the restart program included
# (1.0.3 grew from 150 to 171 KB with its manifest, the run's report and the reader's checks).
limit=180224
size=$(stat -c %s "$exe")
[ "$size" -le "$limit" ] || fail "$size bytes, more than $limit: what did the last change pull in? (section sizes: i686-w64-mingw32-objdump -h)"

# The version resource that installers compare before they replace the file.
tests/check-version.sh "$exe" >/dev/null || fail "its version resource is missing or wrong (above)"

# The manifests of the program, of the log tool and of the restart program built beside it.
build=$(dirname "$(dirname "$exe")")
tests/check-manifest.sh uninstaller="$exe" log-tool="$build/tools/kuninst-log.exe" \
    restart="$build/src/restart/_MSRSTRT.EXE" >/dev/null || fail "a manifest is missing or wrong (above)"

echo "check-exe: $exe: PE32 i386 GUI, $size bytes, imports:" $imports
