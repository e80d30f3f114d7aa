#!/bin/sh
# Removes what make_links.sh made: Windows programs under Wine cannot delete a symbolic link.
set -eu
[ -n "${WINEPREFIX:-}" ] || exit 0
rm -rf "$WINEPREFIX/drive_c/kutest-links"
