#include "engine/registry.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "base/platform.h"
#include "engine/files.h"
#include "engine/guard.h"
#include "base/places.h"
#include "base/paths.h"
#include "base/sizes.h"
#include "engine/regdata.h"
#include "engine/replace.h"
#include "base/text.h"
#include "engine/gate.h"

// The root key of a root code; null for a code outside the table.
static HKEY RootKey(int32_t rootCode) { return RootKeyOf(rootCode); }

// The registry type of a type code (the code is known to be in the table).
static DWORD RegistryType(int32_t typeCode) {
    static const DWORD types[TYPE_CODE_COUNT] = {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY};
    return types[typeCode];
}

// Opens key under the root of rootCode; null when the code is unknown or the key cannot be opened.
static HKEY OpenKey(int32_t rootCode, const char *key) {
    HKEY root = RootKey(rootCode);
    HKEY opened = nullptr;
    if (!root || RegOpenKeyExA(root, key, 0, REGISTRY_ACCESS, &opened) != ERROR_SUCCESS) return nullptr;
    return opened;
}

void RestoreRegistryValue(RegEditItem *item, bool useRollbackValue) {
    if (item->type < 0 || item->type >= TYPE_CODE_COUNT) return;  // unknown type: nothing to write
    HKEY key = OpenKey(item->root, item->key);
    if (!key) return;  // a missing key is fine: nothing to restore
    char *value = useRollbackValue ? item->rollbackValue : item->oldValue;
    uint32_t size = 0;
    MakeRegistryData(item->type, value, OLD_VALUE_SIZE, &size);
    // A failed write leaves the value as it is; the run goes on.
    GateSetRegistryValue(key, item->root, item->key, item->valueName, RegistryType(item->type),
                         reinterpret_cast<const BYTE *>(value), size);
    RegCloseKey(key);
}

// Whether the open key holds no value and no subkey. A name too long for the buffer still means
// something is there, so only "no more items" counts as empty.
static bool KeyIsEmpty(HKEY key) {
    char name[TEXT_SIZE];
    DWORD length = sizeof name;
    if (RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS)
        return false;
    length = sizeof name;
    return RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
}

void RemoveRegistryKey(RegKeyItem *item) {
    bool firstPass = true;
    while (item->key[0]) {
        HKEY key = OpenKey(item->root, item->key);
        if (!key) return;  // gone already: its parents are left alone
        // A missing value is fine: the report says it was already gone.
        if (firstPass) GateDeleteRegistryValue(key, item->root, item->key, item->valueName);
        firstPass = false;
        bool empty = KeyIsEmpty(key);
        RegCloseKey(key);
        // A shared key left empty (a Run key) is the system's, not the installation's.
        if (!empty || GuardOfRegistryKey(item->key, item->root) != GUARD_NONE) return;
        GateDeleteRegistryKey(item->root, item->key);
        char *lastSlash = strrchr(item->key, '\\');
        *(lastSlash ? lastSlash : item->key) = '\0';
    }
}

// The name of the subkey at position index of key, joined to key in child; false when the key
// cannot be opened or has no subkey there. Sets tooLong when the joined path would not fit.
static bool SubkeyPath(int32_t rootCode, const char *key, DWORD index, char (&child)[TREE_KEY_SIZE], bool *tooLong) {
    HKEY opened = OpenKey(rootCode, key);
    if (!opened) return false;
    char name[TEXT_SIZE];
    DWORD length = sizeof name;
    LONG result = RegEnumKeyExA(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    if (result == ERROR_NO_MORE_ITEMS) return false;
    *tooLong = result != ERROR_SUCCESS || !CopyText(child, key) || !AppendText(child, "\\") || !AppendText(child, name);
    return true;
}

// Deletes key and its subkeys, deepest first; true when the key itself was deleted.
static bool DeleteTree(const char *key, int32_t rootCode) {
    DWORD index = 0;  // subkeys before this position could not be deleted and are passed over
    // At most 2048 passes, so a subkey that keeps coming back cannot hold the loop forever.
    for (int pass = 0; pass < 2048; pass++) {
        char child[TREE_KEY_SIZE];
        bool tooLong = false;
        if (!SubkeyPath(rootCode, key, index, child, &tooLong)) break;
        // A path beyond the buffer, or a subtree that could not be deleted: go on with the rest.
        if (tooLong || !DeleteTree(child, rootCode)) index++;
    }
    return GateDeleteRegistryKey(rootCode, key) == ERROR_SUCCESS;  // fails while a subkey is left
}

void DeleteRegistryTree(const char *key, int32_t rootCode) {
    if (!RootKey(rootCode)) return;  // unknown root: nothing may be deleted
    if (GuardOfRegistryTree(key, rootCode) != GUARD_NONE) return;  // every program's keys live there
    DeleteTree(key, rootCode);
}

// The text GetPrivateProfileStringA gives back for value: without blanks at either end, and
// without one pair of the same quotes around it.
static std::string_view ReadBackForm(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (quoted) value = std::string_view(value.data() + 1, value.size() - 2);
    return value;
}

// Whether the entry now reads as written: value, or no entry at all when value is empty.
static bool EntryReadsBack(const IniEditItem *item, const char *value) {
    const char absent[] = {'\x7f', '\0'};  // no entry holds DEL alone
    char found[INI_VALUE_SIZE + 2];  // one more than any value, so that a longer one shows
    DWORD length = GetPrivateProfileStringA(item->section, item->key, absent, found, sizeof found, item->file);
    if (!value[0]) return strcmp(found, absent) == 0;
    return length + 1 < sizeof found && std::string_view(found, length) == ReadBackForm(value);
}

// Whether two files hold the same bytes; false when either cannot be read.
static bool SameContents(const char *a, const char *b) {
    HANDLE first = CreateFileA(a, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE second = CreateFileA(b, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    bool same = first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE;
    // Chunk by chunk until both end; a read that fails or gives less from one file ends it unequal.
    while (same) {
        char one[4096];
        char two[sizeof one];
        DWORD gotOne = 0, gotTwo = 0;
        same = ReadFile(first, one, sizeof one, &gotOne, nullptr) && ReadFile(second, two, sizeof two, &gotTwo, nullptr) &&
               gotOne == gotTwo && memcmp(one, two, gotOne) == 0;
        if (gotOne == 0) break;
    }
    if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    return same;
}

// Puts file back as copy holds it and removes the copy. A copy that cannot be put back stays
// beside the file: it is then the only whole version of it.
static void PutCopyBack(const char *copy, const char *file) {
    if (SameContents(copy, file) || GateCopyFile(copy, file)) RemoveFileEvenReadOnly(copy);
}

bool PutIniCopyBack(const char *copy, const char *file) {
    if (!FileExists(copy)) return false;
    PutCopyBack(copy, file);
    return true;
}

IniRestore RestoreIniEntryWith(const IniEditItem *item, bool useRollbackValue, IniWriter write,
                               IniCopyNote copyNoted) {
    if (!FileExists(item->file)) return INI_FILE_GONE;  // removed already: not created again
    const char *value = useRollbackValue ? item->rollbackValue : item->oldValue;
    // The copy stands in the file's own folder; without a folder the system would look for the
    // file elsewhere (the Windows directory) than the copy was made from.
    char copy[TEXT_SIZE];
    if (!strchr(item->file, '\\') || !MakeReplacementName(copy, sizeof copy, item->file)) return INI_LEFT_UNDONE;
    if (!GateCopyFile(item->file, copy)) {
        // No copy to fall back on (a full drive, too): no rewrite. A copy cut short goes; its name
        // was free.
        RemoveFileEvenReadOnly(copy);
        return INI_LEFT_UNDONE;
    }
    if (copyNoted) copyNoted(item->file, copy, true);
    // An empty value passes no string at all, which deletes the entry.
    bool written = write(item->section, item->key, value[0] ? value : nullptr, item->file) &&
                   EntryReadsBack(item, value);
    if (!written) PutCopyBack(copy, item->file);
    else RemoveFileEvenReadOnly(copy);
    if (copyNoted && !FileExists(copy)) copyNoted(item->file, copy, false);
    return written ? INI_RESTORED : INI_LEFT_UNDONE;
}

IniRestore RestoreIniEntry(const IniEditItem *item, bool useRollbackValue, IniCopyNote copyNoted) {
    return RestoreIniEntryWith(item, useRollbackValue, GateWriteProfileString, copyNoted);
}

void RemoveIniFile(const IniFileItem *item) {
    // Deleted only where a file record would be: never in the Windows or system folder.
    if (GuardOfIniFile(item->path) == GUARD_NONE) RemoveFileEvenReadOnly(item->path);
}
