#!/usr/bin/env bash
# Installs what is missing, builds all three flavours and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ku_install_deps

status=0
# Includes stay on their floors (named by file and include before any compiler runs).
python3 tools/check-floors.py || status=1

cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
cmake --preset win64 >/dev/null
cmake --build --preset win64

tests/check-exe.sh build/win32/src/KUNINST.EXE || status=1
tests/check-restart.sh build/win32/src/restart/_MSRSTRT.EXE build/win32/src/KUNINST.EXE || status=1
tests/check-version.sh build/win32/tools/kuninst-log.exe || status=1
# The same sources give the same bytes: a second build elsewhere, of the two shipped programs only.
tests/check-same-bytes.sh build/win32 || status=1
ctest --preset native -j2 || status=1

source tools/wine-env.sh
trap wine_down EXIT
wine_up "$PWD/build/win64"
ctest --preset win64 || status=1
wine_down
# The shipped 32-bit program, with its tests and fixtures built for 32 bits, in a prefix of its own
# (Wine's wow64 mode); a prefix made before Wine's 32-bit libraries were in place cannot run it.
# The mode needs a kernel that runs 32-bit code inside a 64-bit process: where it does not (some
# virtual machines fault on any 32-bit code segment), wine64 starts no 32-bit program at all, and
# the 32-bit run is skipped with a notice.
[ -d build/win32/wineprefix/drive_c/windows/syswow64 ] || rm -rf build/win32/wineprefix
wine_up "$PWD/build/win32"
# kuninst-log --version names itself and ends with 0; Wine ends with another code and prints
# nothing of it when it cannot start the program.
probe=0
"$WINE64" build/win32/tools/kuninst-log.exe --version 2>/dev/null | grep -q '^kuninst-log ' || probe=$?
if [ "$probe" = 0 ]; then
    ctest --preset win32 || status=1
else
    echo "SKIPPED: the tests of the 32-bit build: wine64 starts no 32-bit program on this machine" \
         "(exit code $probe); its kernel runs no 32-bit code" >&2
fi
wine_down
trap - EXIT
# The end-to-end tests save their screenshots as BMP; PNG copies are easier to look at.
for shot in build/win64/screenshots/*.bmp; do
    [ -e "$shot" ] && convert "$shot" "${shot%.bmp}.png" 2>/dev/null || true
done

if [ -x tests/fuzz/run.sh ]; then tests/fuzz/run.sh || status=1; fi
exit $status
