#!/usr/bin/env bash
# Installs what is missing, builds all three flavours and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ku_install_deps

status=0
# Includes stay on their floors (named by file and include before any compiler runs).
python3 tools/check-floors.py || status=1
# Everything the program deletes or rewrites goes through the gate (named by file and line).
python3 tools/check-gate.py || status=1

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
# the 32-bit run goes through Debian's 32-bit Wine under user-mode emulation instead
# (tools/wine32-emu), in a prefix of its own; where neither starts one, it is skipped with a notice.
# kuninst-log --version names itself and ends with 0; Wine ends with another code and prints
# nothing of it when it cannot start the program.
probe_32bit() {
    local code=0
    "$WINE64" build/win32/tools/kuninst-log.exe --version 2>/dev/null | grep -q '^kuninst-log ' || code=$?
    echo "$code"
}
# Under emulation a Wine process starts in about a second instead of milliseconds. The whole 32-bit
# suite takes about 14 minutes there on a quiet machine and not all of it passes: ReaderTest's
# failure and rights checks and RecordKinds go over their time bounds, kuninst_log_prints_model
# expects syswow64 as the system directory (the emulated Wine names system32, as 64-bit Windows does
# for a 32-bit program), and the FullDrive, Relaunch and restart-program scenarios fail or pass with
# the machine's load. These run there, on the shipped program: its version, the wizard's automatic
# run, a silent uninstall, a rollback, every exit code, and a silent rollback of a file in use that
# the restart program puts back.
KU_EMULATED_TESTS='^(kuninst_log_version|Uninstall\.AutomaticFromTheWizard'\
'|Uninstall\.SilentShowsNoWindowAtAll|Uninstall\.RollbackUndoesOnlyTheLastInstallation'\
'|Outcome\.EachEndHasItsExitCode|RestartProgram\.SilentRollbackRestartsWithoutAsking)$'
[ -d build/win32/wineprefix/drive_c/windows/syswow64 ] || rm -rf build/win32/wineprefix
wine_up "$PWD/build/win32"
probe=$(probe_32bit)
if [ "$probe" = 0 ]; then
    ctest --preset win32 || status=1
    wine_down
else
    wine_down
    emulated=1
    # Only when asked: qemu-i386 now and then kills an emulated test process, which then leaves its
    # prefix settings behind for the tests after it, so the emulated run is not yet one to trust.
    if [ "${KU_TEST_EMULATED_32BIT:-0}" = 1 ] && KU_WINE_LOADER=$(tools/wine32-emu/setup.sh build/wine32-emu); then
        export KU_WINE_LOADER KU_WINE_PREFIX="$PWD/build/win32/wineprefix-emulated"
        wine_up "$PWD/build/win32"
        emulated=$(probe_32bit)
        if [ "$emulated" = 0 ]; then
            echo "The tests of the 32-bit build run under emulation: a chosen part of them" >&2
            ctest --preset win32 -R "$KU_EMULATED_TESTS" || status=1
        fi
        wine_down
        unset KU_WINE_LOADER KU_WINE_PREFIX
    fi
    if [ "$emulated" != 0 ]; then
        echo "SKIPPED: the tests of the 32-bit build: wine64 starts no 32-bit program on this machine" \
             "(exit code $probe); its kernel runs no 32-bit code. KU_TEST_EMULATED_32BIT=1 runs a" \
             "part of them under an emulated 32-bit Wine (tools/wine32-emu)" >&2
    fi
fi
trap - EXIT
# The end-to-end tests save their screenshots as BMP; PNG copies are easier to look at.
for shot in build/win64/screenshots/*.bmp; do
    [ -e "$shot" ] && convert "$shot" "${shot%.bmp}.png" 2>/dev/null || true
done

if [ -x tests/fuzz/run.sh ]; then tests/fuzz/run.sh || status=1; fi
exit $status
