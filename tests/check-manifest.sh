#!/usr/bin/env bash
# Checks the application manifest each program carries (resource 1 of type 24): present once,
# well-formed XML, and asking for what that program needs. A program without one gets the system's
# guesses: installer detection on its name, a virtualised Program Files and HKEY_LOCAL_MACHINE, the
# version of Windows 8 reported on newer systems, stretched blurry pixels at every scaling, and the
# old common controls.
# Usage: tests/check-manifest.sh KIND=PROGRAM.EXE...   KIND: uninstaller, log-tool or restart
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: tests/check-manifest.sh KIND=PROGRAM.EXE..." >&2; exit 2; }

python3 - "$@" <<'PY'
import struct, sys
import xml.etree.ElementTree as ET

ASM_V1 = '{urn:schemas-microsoft-com:asm.v1}'
ASM_V3 = '{urn:schemas-microsoft-com:asm.v3}'
COMPAT = '{urn:schemas-microsoft-com:compatibility.v1}'
SMI_2005 = '{http://schemas.microsoft.com/SMI/2005/WindowsSettings}'
SMI_2016 = '{http://schemas.microsoft.com/SMI/2016/WindowsSettings}'
RT_MANIFEST = 24

# Vista, 7, 8, 8.1, 10 and 11 (one identity for the last two).
SUPPORTED_OS = {
    '{e2011457-1546-43c5-a5fe-008deee3d3f0}': 'Vista',
    '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}': '7',
    '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}': '8',
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}': '8.1',
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}': '10 and 11',
}

# What each program asks for: its execution level, whether it names the supported systems, declares
# its scaling and wants the common controls of version 6.
KINDS = {
    'uninstaller': dict(level='highestAvailable', systems=True, dpi=True, controls=True),
    'log-tool': dict(level='asInvoker', systems=True, dpi=False, controls=False),
    'restart': dict(level='asInvoker', systems=False, dpi=False, controls=False),
}


def manifests(data):
    """The data of every RT_MANIFEST resource of a PE file, by resource id."""
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        raise ValueError('not a PE file')
    sections_count, optional_size = struct.unpack_from('<H12xH', data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva, _ = struct.unpack_from('<II', data, directories + 2 * 8)
    if resource_rva == 0:
        return {}
    sections = []
    for i in range(sections_count):
        at = optional + optional_size + 40 * i
        size, rva, raw_size, raw_at = struct.unpack_from('<IIII', data, at + 8)
        sections.append((rva, max(size, raw_size), raw_at))

    def offset(rva):
        for start, size, raw_at in sections:
            if start <= rva < start + size:
                return raw_at + rva - start
        raise ValueError(f'address {rva:#x} in no section')

    base = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from('<HH', data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from('<II', data, base + directory + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), target

    found = {}
    for kind, kind_target in entries(0):
        if kind != RT_MANIFEST or not kind_target & 0x80000000:
            continue
        for rid, name_target in entries(kind_target & 0x7FFFFFFF):
            for _, leaf in entries(name_target & 0x7FFFFFFF):
                data_rva, size = struct.unpack_from('<II', data, base + leaf)
                found.setdefault(rid, []).append(data[offset(data_rva):offset(data_rva) + size])
    return found


def faults_of(kind, path):
    wanted = KINDS[kind]
    found = manifests(open(path, 'rb').read())
    if list(found) != [1] or len(found[1]) != 1:
        counts = {rid: len(languages) for rid, languages in found.items()}
        return [f'wants one manifest, resource 1 of type 24; has {counts or "none"} (id: languages)']
    try:
        root = ET.fromstring(found[1][0])
    except ET.ParseError as error:
        return [f'its manifest is not well-formed XML: {error}']
    faults = []
    if root.tag != ASM_V1 + 'assembly' or root.get('manifestVersion') != '1.0':
        faults.append(f'its root is {root.tag} version {root.get("manifestVersion")}, not an assembly of version 1.0')
    levels = [(e.get('level'), e.get('uiAccess')) for e in root.iter(ASM_V3 + 'requestedExecutionLevel')]
    if levels != [(wanted['level'], 'false')]:
        faults.append(f'execution level {levels}, wanted [({wanted["level"]!r}, \'false\')]')
    systems = {e.get('Id') for e in root.iter(COMPAT + 'supportedOS')}
    if wanted['systems'] and systems != set(SUPPORTED_OS):
        missing = [SUPPORTED_OS[i] for i in SUPPORTED_OS if i not in systems]
        faults.append(f'supported systems lack {missing} or name unknown ones {sorted(systems - set(SUPPORTED_OS))}')
    # Aware of the system's scaling, not per monitor: the program makes its fonts once, for the
    # scaling it starts with, and does not remake them when a window moves to another monitor.
    aware = [e.text.strip() for e in root.iter(SMI_2005 + 'dpiAware')]
    awareness = [e.text for e in root.iter(SMI_2016 + 'dpiAwareness')]
    if wanted['dpi'] and (aware != ['true'] or awareness):
        faults.append(f'scaling {aware} {awareness}: wanted the system\'s scaling (dpiAware true, no dpiAwareness)')
    controls = [e.attrib for e in root.iter(ASM_V1 + 'assemblyIdentity')
                if e.get('name') == 'Microsoft.Windows.Common-Controls']
    if wanted['controls'] and (len(controls) != 1 or controls[0].get('version') != '6.0.0.0'
                               or controls[0].get('publicKeyToken') != '6595b64144ccf1df'):
        faults.append(f'common controls {controls}: wanted version 6.0.0.0 of key 6595b64144ccf1df')
    if not wanted['controls'] and controls:
        faults.append(f'asks for common controls it does not use: {controls}')
    return faults


status = 0
for argument in sys.argv[1:]:
    kind, _, path = argument.partition('=')
    if kind not in KINDS or not path:
        print(f'check-manifest: FAILED: {argument}: give KIND=PROGRAM, KIND one of {list(KINDS)}', file=sys.stderr)
        status = 1
        continue
    try:
        faults = faults_of(kind, path)
    except (OSError, ValueError, struct.error) as error:
        faults = [f'cannot read it: {error}']
    for fault in faults:
        print(f'check-manifest: FAILED: {path}: {fault}', file=sys.stderr)
    if faults:
        status = 1
    else:
        print(f'check-manifest: {path}: the manifest of the {kind}')
sys.exit(status)
PY
