#!/bin/sh
# Runs a test program as on a drive that fills up: under a file size limit, every write past it
# fails with an error, as a write to a full drive does (the signal such a write raises is ignored,
# so the write reports the failure instead of ending the program). The backup the tests put back is
# made here, before the limit, in C:\kutest-full-drive, which KU_FULL_DRIVE names; the folder goes
# afterwards. Needs the prefix's server running already (wine_up), so that it never runs under the
# limit itself.
# Usage: full_drive.sh EMULATOR PROGRAM ARGUMENTS...
set -eu
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ] || { echo "no Wine prefix" >&2; exit 1; }
root=$WINEPREFIX/drive_c/kutest-full-drive
rm -rf "$root"
mkdir -p "$root"
head -c 3145728 /dev/zero | tr '\0' 'b' > "$root/R.BAK"  # 3 MB, past the 1 MB limit below
status=0
(
    ulimit -f 2048  # in blocks of 512 bytes (1 MB) or of 1024 (2 MB), depending on the shell
    trap '' XFSZ
    KU_FULL_DRIVE='C:\kutest-full-drive' exec "$@"
) || status=$?
rm -rf "$root"
exit $status
