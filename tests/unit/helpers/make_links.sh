#!/bin/sh
# Makes, from the Linux side, folders joined by Unix symbolic links inside the Wine prefix of the
# test run (C:\kutest-links). Windows programs see such a link as a directory with the reparse-point
# attribute, as they see a junction; Wine cannot make one itself (mklink /J fails and
# CreateSymbolicLinkA makes nothing). Without a prefix there is nothing to do: the test that uses
# the links then skips.
set -eu
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ] || exit 0
root=$WINEPREFIX/drive_c/kutest-links
rm -rf "$root"
mkdir -p "$root/tree/sub" "$root/outside/inner" "$root/outside/empty"
echo own > "$root/tree/own.txt"
echo keep > "$root/outside/keep.txt"
echo keep > "$root/outside/inner/keep.txt"
ln -s ../outside "$root/tree/link"
ln -s ../../outside "$root/tree/sub/deeper"
ln -s outside "$root/toplink"
ln -s outside "$root/probe"
