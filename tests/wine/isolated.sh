#!/usr/bin/env bash
# Runs one end-to-end test in a Wine prefix of its own, made for it and removed afterwards, with its
# own wineserver on the display of the test run. For the tests that restart the machine: Wine's
# restart ends the session's programs and runs the pending file operations, but afterwards the prefix
# starts no new window program until its server is restarted, so each restart needs a fresh prefix.
# Usage: tests/wine/isolated.sh TEST_EXE TEST_NAME
set -uo pipefail
exe=$1
name=$2
WINE64="$(dirname "$0")/../../tools/wine.sh"
WINESERVER=/usr/lib/wine/wineserver

[ -n "${DISPLAY:-}" ] || { echo "isolated: no DISPLAY (run under wine_up)" >&2; exit 1; }
export WINEPREFIX="$(dirname "$exe")/prefix-$name"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

# Every Wine process of this prefix, by its program and its environment (this script and its tools
# carry the prefix too, but are no Wine programs): a service host the restart started again can
# outlive its server.
prefix_processes() {
    local entry
    for entry in /proc/[0-9]*; do
        case "$(readlink "$entry/exe" 2>/dev/null)" in */wine*) ;; *) continue ;; esac
        if tr '\0' '\n' < "$entry/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "${entry#/proc/}"
        fi
    done
}

stop() {
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    local pid
    for pid in $(prefix_processes); do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$WINEPREFIX"
}
trap stop EXIT

# The prefix is made before the persistent server starts: a server started for a prefix that is not
# made yet sets it up without syswow64, where no 32-bit program runs.
"$WINE64" wineboot -i >/dev/null 2>&1 || true
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w >/dev/null 2>&1 || true
"$WINESERVER" -p || { echo "isolated: wineserver did not start" >&2; exit 1; }
# Without a window manager, unmanaged windows hide and close at once.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
"$WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /t REG_SZ \
    /d 'DejaVu Sans Condensed' /f >/dev/null 2>&1 || true

# A name that matches no test would run nothing and pass: the test must have run.
output="$WINEPREFIX.out"
# (A file, not a pipe: a program the session starts may hold a pipe's writing end open.)
"$WINE64" "$exe" --gtest_filter="$name" >"$output" 2>&1
status=$?
cat "$output"
if ! grep -qF "[ RUN      ] $name" "$output"; then
    echo "isolated: $(basename "$exe") has no test named $name" >&2
    status=1
fi
rm -f "$output"
exit $status
