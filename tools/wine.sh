#!/bin/sh
# Runs a Windows program under Wine: the 64-bit loader, which starts 32-bit programs in its wow64
# mode, or the loader named by KU_WINE_LOADER (tools/wine32-emu/setup.sh makes one that starts them
# under emulation, for machines whose kernel runs no 32-bit code).
exec "${KU_WINE_LOADER:-/usr/lib/wine/wine64}" "$@"
