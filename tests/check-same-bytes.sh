#!/usr/bin/env bash
# Checks that the same sources give the same bytes: builds KUNINST.EXE and kuninst-log.exe a second
# time, from a copy of the sources in another folder, into another build folder, and compares them
# byte for byte with the ones in build/win32 (built first, by the test command). A time stamp or a
# folder name in the programs makes them differ.
# Usage: tests/check-same-bytes.sh [first build folder, default build/win32]
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:-build/win32}
second=build/same-bytes
programs='src/KUNINST.EXE tools/kuninst-log.exe'

fail() {
    echo "check-same-bytes: FAILED: $*" >&2
    exit 1
}

for program in $programs; do
    [ -f "$first/$program" ] || fail "$first/$program is not built"
done

# The sources as they stand (tracked files and new ones git does not ignore), in a folder of their own.
rm -rf "$second"
mkdir -p "$second/sources"
git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$second/sources"
(cd "$second/sources" && cmake --preset win32 -B ../build >/dev/null &&
    cmake --build ../build -j2 --target KUNINST kuninst-log >/dev/null) || fail "the second build failed"

status=0
for program in $programs; do
    if cmp -s "$first/$program" "$second/build/$program"; then
        echo "check-same-bytes: $program: the same $(stat -c %s "$first/$program") bytes from both builds"
    else
        echo "check-same-bytes: FAILED: $program differs between $first and $second/build at" \
            "$(cmp -l "$first/$program" "$second/build/$program" | wc -l) bytes, first at offset" \
            "$(cmp "$first/$program" "$second/build/$program" | sed -n 's/.*byte \([0-9]*\).*/\1/p') (a time stamp or a folder name?)" >&2
        status=1
    fi
done
[ $status = 0 ] && rm -rf "$second"
exit $status
