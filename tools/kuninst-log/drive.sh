# Sourced by the tool's test scripts once mode (native, wine or wine32) and work are set: drive is
# the folder that stands for C:\ for the build under test (natively a folder under work, given to
# the tool with --root; under Wine the test run's prefix, and wine_loader runs the tool there).
if [ "$mode" = native ]; then
    drive=$work/root/C
else
    : "${WINEPREFIX:?the Wine prefix of the test run}"
    drive=$WINEPREFIX/drive_c
    wine_loader=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/wine.sh
fi
