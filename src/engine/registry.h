// Putting the registry and INI files back as they were before the installation.
#pragma once
#include <cstdint>

#include "base/platform.h"
#include "log/model.h"

enum : size_t { TREE_KEY_SIZE = 384 };  // key path, a backslash and a subkey name

// RestoreRegistryValue - writes the record's old value (its rollback value when useRollbackValue)
// back with the record's type. A DWORD or binary value text is replaced by its data. Nothing is
// written for a key that no longer exists or a root or type code outside 0-4.
void RestoreRegistryValue(RegEditItem *item, bool useRollbackValue);

// RemoveRegistryKey - deletes the record's value, then its key and every ancestor left without
// values and subkeys, up to the first key below the root, but never a shared key of the table in
// base/places.h ("...\CurrentVersion\Run"). The record's key is cut back in place.
void RemoveRegistryKey(RegKeyItem *item);

// DeleteRegistryTree - deletes key under the root of rootCode with all its subkeys, deepest first.
// A subkey whose path would not fit TREE_KEY_SIZE, or that cannot be deleted, is passed over and
// the rest of the tree still goes. A key all programs share (GuardOfRegistryTree) is never deleted.
void DeleteRegistryTree(const char *key, int32_t rootCode);

// What became of an INI entry to be written back.
enum IniRestore : int { INI_RESTORED, INI_FILE_GONE, INI_LEFT_UNDONE };

// RestoreIniEntry - writes the record's old value (its rollback value when useRollbackValue) back
// into its INI file, or deletes the entry when that value is empty. A file that no longer exists
// is not created again (INI_FILE_GONE). The system rewrites the whole file for one entry, so the
// file is copied beside itself first and the entry read back after the write; when there is no
// copy, the write fails or the entry does not read back, the file is put back as the copy holds it
// and the record is left undone (INI_LEFT_UNDONE).
// copyNoted, when given, is told the copy's name before the file is rewritten (made true) and once
// the copy is gone (made false), so that a run stopped in the middle of the rewrite (a kill, a
// power cut) leaves word of the copy to fall back on.
typedef void (*IniCopyNote)(const char *file, const char *copy, bool made);
IniRestore RestoreIniEntry(const IniEditItem *item, bool useRollbackValue, IniCopyNote copyNoted = nullptr);

// The profile call that writes an entry: WritePrivateProfileStringA.
typedef BOOL(WINAPI *IniWriter)(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// RestoreIniEntryWith - RestoreIniEntry with the writing call given.
IniRestore RestoreIniEntryWith(const IniEditItem *item, bool useRollbackValue, IniWriter write,
                               IniCopyNote copyNoted = nullptr);

// PutIniCopyBack - puts file back as the copy made before its rewrite holds it, and removes the
// copy; a copy that cannot be put back stays beside the file. False when there is no such copy.
bool PutIniCopyBack(const char *copy, const char *file);

// RemoveIniFile - deletes the record's INI file, read-only or not.
void RemoveIniFile(const IniFileItem *item);
