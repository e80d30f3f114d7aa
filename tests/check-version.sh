#!/usr/bin/env bash
# Checks the version resource of each program given: present, its file and product version the
# project's version (CMakeLists.txt, project(... VERSION ...)), in numbers and in text, and the
# product name, description and copyright filled in; and that README.md and the newest entry of
# CHANGELOG.md name the same version.
# Usage: tests/check-version.sh PROGRAM.EXE...
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: tests/check-version.sh PROGRAM.EXE..." >&2; exit 2; }
version=$(sed -n 's/^project([^)]*VERSION \([0-9]\+\.[0-9]\+\.[0-9]\+\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "check-version: FAILED: no project version in CMakeLists.txt" >&2; exit 1; }
# The README names the version, and the change log's newest entry is this version's.
grep -q "^This is version $version " README.md ||
    { echo "check-version: FAILED: README.md does not say \"This is version $version\"" >&2; exit 1; }
[ "$(grep -m1 '^## ' CHANGELOG.md | cut -d' ' -f2)" = "$version" ] ||
    { echo "check-version: FAILED: CHANGELOG.md has no entry for $version at its top" >&2; exit 1; }

python3 - "$version" "$@" <<'PY'
import struct, sys

version = sys.argv[1]
status = 0


def blocks(data, start, end):
    """The child blocks (key, value bytes, children range) of a version block's range."""
    at = start
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from('<HHH', data, at)
        if length == 0:
            break
        key_end = data.index(b'\0\0', at + 6)
        while (key_end - at) % 2:
            key_end = data.index(b'\0\0', key_end + 1)
        key = data[at + 6:key_end].decode('utf-16-le')
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        yield key, data[value_at:value_at + value_size], (value_at + value_size + 3) & ~3, at + length
        at = (at + length + 3) & ~3


def read_version(data):
    """The fixed numbers and the strings of the file's version resource; None when it has none."""
    at = data.find('VS_VERSION_INFO\0'.encode('utf-16-le'))
    if at < 6:
        return None
    root = at - 6
    (length,) = struct.unpack_from('<H', data, root)
    key, fixed, children, end = next(blocks(data, root, root + length))
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from('<6I', fixed)
    if signature != 0xFEEF04BD:
        return None
    strings = {}
    for name, _, start, stop in blocks(data, children, end):
        if name != 'StringFileInfo':
            continue
        for _, _, table_start, table_stop in blocks(data, start, stop):
            for string_key, value, _, _ in blocks(data, table_start, table_stop):
                strings[string_key] = value.decode('utf-16-le').rstrip('\0')
    numbers = lambda ms, ls: f'{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}'
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), strings


for path in sys.argv[2:]:
    faults = []
    fail = faults.append
    try:
        found = read_version(open(path, 'rb').read())
    except (OSError, ValueError, StopIteration, struct.error) as error:
        fail(f'cannot read its version resource: {error}')
        found = None
    if found is None:
        faults = faults or ['no version resource']
        for fault in faults:
            print(f'check-version: FAILED: {path}: {fault}', file=sys.stderr)
        status = 1
        continue
    file_version, product_version, strings = found
    wanted = version + '.0'
    if file_version != wanted or product_version != wanted:
        fail(f'file version {file_version}, product version {product_version}; the project is {version}')
    for name in ('FileVersion', 'ProductVersion'):
        if strings.get(name) != version:
            fail(f'{name} is {strings.get(name)!r}; the project is {version}')
    if strings.get('ProductName') != 'Korvel Uninstall':
        fail(f'ProductName is {strings.get("ProductName")!r}')
    for name in ('FileDescription', 'LegalCopyright'):
        if not strings.get(name):
            fail(f'no {name}')
    for fault in faults:
        print(f'check-version: FAILED: {path}: {fault}', file=sys.stderr)
    if faults:
        status = 1
    else:
        print(f'check-version: {path}: {version}, {strings["FileDescription"]}')
sys.exit(status)
PY
