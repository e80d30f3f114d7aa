#!/bin/sh
# Makes, from the Linux side, folders joined by Unix symbolic links inside the Wine prefix of the
# test run (C:\kutest-links). Windows programs see such a link as a directory with the reparse-point
# attribute, as they see a junction; Wine cannot make one itself (mklink /J fails and
# CreateSymbolicLinkA makes nothing). The test run always has a prefix: without one, this fails.
# Drive K: is made the same way, its root a folder in there: removals of a drive's root are tried
# on it instead of on C:.
set -eu
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ] || { echo "make_links: no Wine prefix" >&2; exit 1; }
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
mkdir -p "$root/drive"
echo keep > "$root/drive/keep.txt"
# Names of one folder that share no text: through drive K: and through a link on the way to it
# (alias), for the tree removal's test that stands a folder there in for the Windows folder.
mkdir -p "$root/drive/parent/standin"
echo keep > "$root/drive/parent/standin/keep.txt"
ln -s drive "$root/alias"
# The profiles root through a link, for the guard's test: in a folder of its own, which no test
# removes from the Windows side (a removal there would go through the link into every profile).
profiles=$WINEPREFIX/drive_c/kutest-profiles
rm -rf "$profiles"
mkdir -p "$profiles"
ln -s ../users "$profiles/link"
drive=$WINEPREFIX/dosdevices/k:
if [ -e "$drive" ] || [ -L "$drive" ]; then
  [ "$(readlink "$drive")" = "$root/drive" ] || { echo "make_links: drive K: is taken" >&2; exit 1; }
fi
ln -sfn "$root/drive" "$drive"
