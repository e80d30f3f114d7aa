/*
 * Every change in the engine goes through these wrappers: each one makes one system call and
 * passes its outcome and error code to the report. The file, attribute, folder, INI and
 * registry-key calls first ask the guards, and a refused target is reported and never touched. The
 * registry-value calls only report. GuardOfStatusFile decides whether a path may be written as a
 * status file.
 */
#include "engine/gate.h"

#include <cstring>

#include "base/sizes.h"
#include "base/text.h"
#include "engine/guard.h"
#include "engine/regdata.h"
#include "engine/report.h"
#include "log/model.h"

// Answers 0 when deleted and 1 otherwise, the convention RemoveFile passes on to its callers.
int GateDeleteFile(const char *path) {
    if (Guard guard = GuardOfFile(path)) {
        ReportRefused("delete file", path, guard);
        return 1;
    }
    BOOL done = DeleteFileA(path);
    ReportRemoval("delete file", path, done, done ? 0 : GetLastError());
    return done ? 0 : 1;
}

// A guard on the file wins. A missing file is free to be created, and a file that is there but
// cannot be opened is refused. Otherwise the text of its first 512 bytes decides.
Guard GuardOfStatusFile(const char *path) {
    if (Guard guard = GuardOfFile(path)) return guard;
    HFILE existing = _lopen(path, OF_READ);
    if (existing == HFILE_ERROR)
        // There but not readable (a folder, a file held): not ours to write over.
        return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? GUARD_NOT_STATUS : GUARD_NONE;
    char head[512];
    UINT length = _lread(existing, head, sizeof head);
    _lclose(existing);
    // A failed read comes back as HFILE_ERROR cast to UINT. A short read is not a failure: only
    // the bytes read are judged.
    if (length == static_cast<UINT>(HFILE_ERROR)) return GUARD_NOT_STATUS;
    return GuardOfStatusFileText(std::string_view(head, length));
}

int GateSetAttributes(const char *path, uint32_t attributes) {
    if (Guard guard = GuardOfFile(path)) {
        ReportRefused("set attributes", path, guard);
        return 1;
    }
    // 0 stands for normal attributes, as SetNormalAttributes promises.
    BOOL done = SetFileAttributesA(path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    ReportChange("set attributes", path, done, done ? 0 : GetLastError());
    return done ? 0 : 1;
}

int GateRemoveFolder(const char *path) {
    if (Guard guard = GuardOfFolder(path)) {
        ReportRefused("remove folder", path, guard);
        return 1;
    }
    // A read-only folder could not be removed otherwise; a folder the guard takes may lose the mark.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    BOOL done = RemoveDirectoryA(path);
    ReportRemoval("remove folder", path, done, done ? 0 : GetLastError());
    return done ? 0 : 1;
}

namespace {

// "FILE [SECTION] KEY" as the report names an INI entry, in buffer.
void IniEntryText(char (&buffer)[LONG_TEXT_SIZE], LPCSTR section, LPCSTR key, LPCSTR file) {
    FormatText(buffer, sizeof buffer, "%s [%s] %s", file ? file : "WIN.INI", section ? section : "", key ? key : "");
}

// "ROOT\KEY" as the report names a registry key, and " [VALUE]" after it for a value.
void RegistryText(char (&buffer)[LONG_TEXT_SIZE], int32_t rootCode, const char *key, const char *value) {
    RegistryTargetText(buffer, sizeof buffer, rootCode, key, value);  // a cut name ends with "..."
}

}  // namespace

BOOL WINAPI GateWriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    // Only a named file is asked of the guard, and a refusal answers FALSE without a report.
    if (file && GuardOfFile(file) != GUARD_NONE) return FALSE;
    BOOL done = WritePrivateProfileStringA(section, key, value, file);
    if (!section && !key) return done;  // only the system's cached copy is written through: no change
    char entry[LONG_TEXT_SIZE];
    IniEntryText(entry, section, key, file);
    // With a value the entry is written; with a null value and a key, for example ("Fonts",
    // "Arial", null), the entry goes; with a null key the whole section goes.
    const char *action = value ? "write INI entry" : key ? "delete INI entry" : "delete INI section";
    ReportChange(action, entry, done, done ? 0 : GetLastError());
    return done;
}

// rootCode and keyPath serve only to name the target in the report; the write itself goes through
// the open key.
LONG GateSetRegistryValue(HKEY key, int32_t rootCode, const char *keyPath, const char *name, DWORD type,
                          const BYTE *data, DWORD size) {
    LONG result = RegSetValueExA(key, name, 0, type, data, size);
    char target[LONG_TEXT_SIZE];
    RegistryText(target, rootCode, keyPath, name);
    ReportChange("set registry value", target, result == ERROR_SUCCESS, static_cast<uint32_t>(result));
    return result;
}

LONG GateDeleteRegistryValue(HKEY key, int32_t rootCode, const char *keyPath, const char *name) {
    LONG result = RegDeleteValueA(key, name);
    char target[LONG_TEXT_SIZE];
    RegistryText(target, rootCode, keyPath, name);
    ReportRemoval("delete registry value", target, result == ERROR_SUCCESS, static_cast<uint32_t>(result));
    return result;
}

LONG GateDeleteRegistryKey(int32_t rootCode, const char *key) {
    char target[LONG_TEXT_SIZE];
    RegistryText(target, rootCode, key, nullptr);
    HKEY root = RootKeyOf(rootCode);
    // The unknown root comes first, then an empty key (the root itself), then the key's own guard.
    // A refusal answers ERROR_ACCESS_DENIED, as the system would.
    Guard guard = !root ? GUARD_UNKNOWN_ROOT : !key[0] ? GUARD_ROOT : GuardOfRegistryKey(key, rootCode);
    if (guard != GUARD_NONE) {
        ReportRefused("delete registry key", target, guard);
        return ERROR_ACCESS_DENIED;
    }
    LONG result = RegDeleteKeyA(root, key);
    ReportRemoval("delete registry key", target, result == ERROR_SUCCESS, static_cast<uint32_t>(result));
    return result;
}
