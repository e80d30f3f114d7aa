#!/usr/bin/env python3
"""Checks that everything the program deletes, moves over, truncates or rewrites on the machine goes
through the gate (src/engine/gate.cpp and gate_win.cpp): names each call of such a system function
made anywhere else in the program's sources (src/ and tools/kuninst-log/) and exits 1; prints
nothing and exits 0 when all is well.

Usage: check-gate.py [TOP]   (TOP: the source tree, the repository by default)

Not checked: src/host (our Linux stand-in for those very functions) and src/restart, the restart
program, a separate executable whose one job is to delete itself at the next restart."""
import os
import re
import sys

GATE = {"src/engine/gate.cpp", "src/engine/gate_win.cpp"}
FOLDERS = ("src", "tools/kuninst-log")
SKIPPED = ("src/host/", "src/restart/")
SOURCE = (".h", ".cpp")

# Calls that change the machine whatever their arguments.
CHANGING = [
    "DeleteFileA", "DeleteFileW", "RemoveDirectoryA", "RemoveDirectoryW", "MoveFileA", "MoveFileW",
    "MoveFileExA", "MoveFileExW", "CopyFileA", "CopyFileW", "CopyFileExA", "ReplaceFileA",
    "SetFileAttributesA", "SetFileAttributesW", "SetEndOfFile", "_lcreat", "OpenFile",
    "WritePrivateProfileStringA", "WritePrivateProfileStringW", "WriteProfileStringA",
    "WritePrivateProfileSectionA", "WriteProfileSectionA", "WritePrivateProfileStructA",
    "RegSetValueA", "RegSetValueExA", "RegSetValueExW", "RegDeleteKeyA", "RegDeleteKeyW",
    "RegDeleteKeyExA", "RegDeleteValueA", "RegDeleteValueW", "RegDeleteTreeA", "SHDeleteKeyA",
    "SHDeleteValueA", "SHFileOperationA", "DeleteService", "ControlService", "ChangeServiceConfigA",
]
# Calls that change the machine only with certain arguments: the call and the words that make it so.
CHANGING_WITH = {
    "CreateFileA": ("GENERIC_WRITE", "GENERIC_ALL", "CREATE_ALWAYS", "TRUNCATE_EXISTING", "DELETE"),
    "CreateFileW": ("GENERIC_WRITE", "GENERIC_ALL", "CREATE_ALWAYS", "TRUNCATE_EXISTING", "DELETE"),
    "_lopen": ("OF_WRITE", "OF_READWRITE"),
    "DdeClientTransaction": ("XTYP_EXECUTE", "XTYP_POKE"),
}
CALL = re.compile(r"(?<![\w.>])(" + "|".join(map(re.escape, CHANGING + list(CHANGING_WITH))) + r")\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def arguments(text, start):
    """The text of the call's argument list from the opening parenthesis at start."""
    depth = 0
    for at in range(start, len(text)):
        if text[at] == "(":
            depth += 1
        elif text[at] == ")":
            depth -= 1
            if depth == 0:
                return text[start:at + 1]
    return text[start:]


def blank(match):
    """Comments and strings keep their line breaks and lose their words."""
    return re.sub(r"[^\n]", " ", match.group(0))


def offences(relative, text):
    code = STRING.sub(blank, COMMENT.sub(blank, text))
    for match in CALL.finditer(code):
        name = match.group(1)
        words = CHANGING_WITH.get(name)
        if words and not any(re.search(r"\b" + w + r"\b", arguments(code, match.end() - 1)) for w in words):
            continue
        line = code.count("\n", 0, match.start()) + 1
        yield f"{relative}:{line}: {name} outside the gate (src/engine/gate.h)"


def main(top):
    found = []
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(top, folder)):
            for name in sorted(files):
                path = os.path.join(root, name)
                relative = os.path.relpath(path, top).replace(os.sep, "/")
                if not name.endswith(SOURCE) or relative in GATE or relative.startswith(SKIPPED):
                    continue
                with open(path, encoding="latin-1") as source:
                    found.extend(offences(relative, source.read()))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
