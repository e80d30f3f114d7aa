#include "engine/gate.h"

#include "engine/guard.h"
#include "engine/regdata.h"

int GateDeleteFile(const char *path) {
    if (GuardOfFile(path) != GUARD_NONE) return 1;
    return DeleteFileA(path) ? 0 : 1;
}

Guard GuardOfStatusFile(const char *path) {
    if (Guard guard = GuardOfFile(path)) return guard;
    HFILE existing = _lopen(path, OF_READ);
    if (existing == HFILE_ERROR)
        // There but not readable (a folder, a file held): not ours to write over.
        return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? GUARD_NOT_STATUS : GUARD_NONE;
    char head[512];
    UINT length = _lread(existing, head, sizeof head);
    _lclose(existing);
    if (length == static_cast<UINT>(HFILE_ERROR)) return GUARD_NOT_STATUS;
    return GuardOfStatusFileText(std::string_view(head, length));
}

int GateSetAttributes(const char *path, uint32_t attributes) {
    if (GuardOfFile(path) != GUARD_NONE) return 1;
    return SetFileAttributesA(path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL) ? 0 : 1;
}

int GateRemoveFolder(const char *path) {
    if (GuardOfFolder(path) != GUARD_NONE) return 1;
    // A read-only folder could not be removed otherwise; a folder the guard takes may lose the mark.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return RemoveDirectoryA(path) ? 0 : 1;
}

BOOL WINAPI GateWriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (file && GuardOfFile(file) != GUARD_NONE) return FALSE;
    return WritePrivateProfileStringA(section, key, value, file);
}

LONG GateSetRegistryValue(HKEY key, const char *name, DWORD type, const BYTE *data, DWORD size) {
    return RegSetValueExA(key, name, 0, type, data, size);
}

LONG GateDeleteRegistryValue(HKEY key, const char *name) { return RegDeleteValueA(key, name); }

LONG GateDeleteRegistryKey(int32_t rootCode, const char *key) {
    HKEY root = RootKeyOf(rootCode);
    if (!root || !key[0] || GuardOfRegistryKey(key, rootCode) != GUARD_NONE) return ERROR_ACCESS_DENIED;
    return RegDeleteKeyA(root, key);
}
