#!/usr/bin/env sh
# tools/check-gate.py passes the sources as they are, and names a deleting call planted outside the
# gate while it passes a reading call and a call inside the gate.
# Usage: check-gate-test.sh SOURCE_DIR
set -u
top=$1
check="$top/tools/check-gate.py"
python3 "$check" "$top" || { echo "FAIL: the sources have a changing call outside the gate"; exit 1; }

plant=$(mktemp -d)
trap 'rm -rf "$plant"' EXIT
mkdir -p "$plant/src/engine" "$plant/src/uninstall" "$plant/tools/kuninst-log"
cat > "$plant/src/engine/gate.cpp" <<'CODE'
int GateDeleteFile(const char *path) { return DeleteFileA(path) ? 0 : 1; }
CODE
cat > "$plant/src/uninstall/planted.cpp" <<'CODE'
// DeleteFileA(in a comment) and "RegDeleteKeyA(in a string)" are no calls.
void Read(const char *p) { HANDLE h = CreateFileA(p, GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0); }
void Planted(const char *p) {
    HANDLE h = CreateFileA(p,
                           GENERIC_WRITE, 0, 0, OPEN_EXISTING, 0, 0);
    ::RemoveDirectoryA(p);
}
CODE
out=$(python3 "$check" "$plant"); code=$?
expected="src/uninstall/planted.cpp:4: CreateFileA outside the gate (src/engine/gate.h)
src/uninstall/planted.cpp:6: RemoveDirectoryA outside the gate (src/engine/gate.h)"
if [ "$code" != 1 ] || [ "$out" != "$expected" ]; then
    printf 'FAIL: planted calls: exit %s, said:\n%s\nexpected:\n%s\n' "$code" "$out" "$expected"
    exit 1
fi
echo "check-gate: passes the sources, names the planted calls"
