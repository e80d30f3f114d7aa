// What the uninstall never removes, whatever the log says: one decision for the run and for the
// preview of it.
#pragma once
#include <cstdint>
#include <string_view>

// Why a place is left alone; GUARD_NONE when the uninstall may act on it.
enum Guard : int {
    GUARD_NONE,
    GUARD_ROOT,     // a drive or share root, in any spelling
    GUARD_SHARED,   // the Windows or system directory or a place all programs share, or an ancestor
    GUARD_DEVICE,   // a name the system opens as a device, not as a file
    GUARD_PATTERN,  // a folder written with a wildcard: it names no single folder
};

// GuardOfFolder - whether a folder may be removed by the tree and the empty-directory removal, or
// emptied by a pattern for every entry: never a root, the Windows or system directory (also as
// the log named it), a place all programs share or an ancestor of one, in any written form (".",
// "..", "/", a doubled backslash, "\\?\", an administrative share, short names), nor a folder
// written with a wildcard. A folder whose comparable form cannot be made counts as shared.
Guard GuardOfFolder(std::string_view directory);

// GuardOfPattern - whether a wildcard pattern may be used for removal: a pattern for every entry
// ("*.*", "*") over a guarded folder, and a pattern without a folder part (the current drive's
// root), are refused.
Guard GuardOfPattern(const char *pattern);

// GuardOfFile - whether a single file may be removed: not one whose name is a device's.
Guard GuardOfFile(const char *path);

// GuardOfRegistryTree - whether a registry tree may be deleted: never a whole root, a key of one
// component or a key all programs share (base/places.h).
Guard GuardOfRegistryTree(const char *key, int32_t rootCode);
