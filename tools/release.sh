#!/usr/bin/env bash
# Makes the release archive of the commit that is checked out: build/release/korvel-uninstall-<version>.zip
# with the shipped 32-bit KUNINST.EXE, the 32-bit kuninst-log.exe, the guides for installer authors
# and for kuninst-log, the settings file's keys and the message texts they replace, CHANGELOG.md,
# and SHA256SUMS over all of them.
#
# It builds from a fresh export of the commit (git archive) in a folder of its own, never from the
# working tree, and refuses a tree with changes that are not committed: the archive holds exactly
# what the commit holds. Two runs on the same commit give the same programs (tests/check-same-bytes.sh)
# and the same archive (fixed file times and order).
# Usage: tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

fail() {
    echo "release: $*" >&2
    exit 1
}

[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    fail "the working tree has changes that are not committed; commit or stash them first:
$(git status --short --untracked-files=no)"
commit=$(git rev-parse HEAD)
commit_time=$(git log -1 --format=%ct "$commit")

source tools/deps.sh
ku_install_deps

work="$ROOT/build/release/work"
rm -rf "$work"
mkdir -p "$work/sources"
echo "== exporting $commit into $work/sources"
git archive --format=tar "$commit" | tar -xf - -C "$work/sources"

echo "== building KUNINST.EXE and kuninst-log.exe (win32)"
(cd "$work/sources" && cmake --preset win32 >/dev/null && cmake --build --preset win32 -j2 --target KUNINST kuninst-log >/dev/null) ||
    fail "the build failed"
built="$work/sources/build/win32"
version=$(sed -n 's/^#define KU_VERSION_TEXT "\(.*\)"$/\1/p' "$built/generated/base/version.h")
[ -n "$version" ] || fail "no version in $built/generated/base/version.h"

# The checks of the test command, on what goes into the archive.
(cd "$work/sources" &&
    tests/check-exe.sh "$built/src/KUNINST.EXE" &&
    tests/check-restart.sh "$built/src/restart/_MSRSTRT.EXE" "$built/src/KUNINST.EXE" &&
    tests/check-version.sh "$built/tools/kuninst-log.exe") || fail "the programs fail their checks"

name="korvel-uninstall-$version"
stage="$work/$name"
mkdir -p "$stage/docs"
cp "$built/src/KUNINST.EXE" "$built/tools/kuninst-log.exe" "$work/sources/CHANGELOG.md" "$stage/"
cp "$work/sources/docs/install-log.md" "$work/sources/docs/kuninst-log.md" "$work/sources/docs/settings.md" "$stage/docs/"

# The message ids and built-in texts that [Language] replaces, from the program's own message table.
python3 - "$work/sources/src/base/messages.def" "$stage/docs/messages.md" <<'PY'
import re, sys
lines = ['# Message ids and built-in texts of Korvel Uninstall', '',
         'The texts that `MsgN` in the `[Language]` section of the settings file replaces (see',
         'settings.md). `\\n` stands for a line break, `\\r\\n` for CR LF; a replacement writes a line',
         'break as `|`. Two blanks after a full stop are part of the text.', '',
         '| Id | Built-in text |', '|---|---|']
pattern = re.compile(r'^MESSAGE\(\w+, (\d+), ("(?:[^"\\]|\\.)*")\)$')
count = 0
for line in open(sys.argv[1], encoding='latin-1'):
    found = pattern.match(line.strip())
    if not found:
        continue
    text = found.group(2)[1:-1].replace('\\"', '"').replace('|', '\\|')
    lines.append(f'| {found.group(1)} | {text} |')
    count += 1
if count == 0:
    sys.exit('no messages found in ' + sys.argv[1])
open(sys.argv[2], 'w', encoding='latin-1', newline='\n').write('\n'.join(lines) + '\n')
PY

(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)

# A zip, as vendors on Windows expect; the files in a fixed order with the commit's time, so that the
# same commit gives the same archive.
archive="$ROOT/build/release/$name.zip"
python3 - "$work" "$name" "$archive" "$commit_time" <<'PY'
import os, sys, time, zipfile
work, name, archive, stamp = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
when = time.gmtime(stamp)[:6]
paths = []
for folder, _, files in os.walk(os.path.join(work, name)):
    paths += [os.path.relpath(os.path.join(folder, f), work) for f in files]
with zipfile.ZipFile(archive + '.part', 'w', zipfile.ZIP_DEFLATED) as out:
    for path in sorted(paths):
        entry = zipfile.ZipInfo(path.replace(os.sep, '/'), when)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o644 << 16
        out.writestr(entry, open(os.path.join(work, path), 'rb').read())
os.replace(archive + '.part', archive)
PY

echo "== $archive"
(cd "$stage" && sed 's/^/   /' SHA256SUMS)
echo "   archive: $(sha256sum "$archive" | cut -d' ' -f1)"
rm -rf "$work"
