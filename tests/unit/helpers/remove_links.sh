#!/bin/sh
# Removes what make_links.sh made: Windows programs under Wine cannot delete a symbolic link.
set -eu
[ -n "${WINEPREFIX:-}" ] || exit 0
root=$WINEPREFIX/drive_c/kutest-links
drive=$WINEPREFIX/dosdevices/k:
if [ "$(readlink "$drive" 2>/dev/null)" = "$root/drive" ]; then rm -f "$drive"; fi
rm -rf "$root" "$WINEPREFIX/drive_c/kutest-profiles"
