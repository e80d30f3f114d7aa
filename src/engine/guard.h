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
    GUARD_SYSTEM_FILE,    // an INI file in the Windows or system folder, or directly in a shared place
    GUARD_NOT_INSTALLED,  // a service whose program is no file the log installed
    GUARD_OTHER_GROUP,    // a Program Manager group that no icon of the log names
    GUARD_NOT_STATUS,     // an existing file that is not a status file
    GUARD_UNKNOWN_ROOT,   // a registry root code the system has no root for: nothing there changes
};

// GuardOfFolder - whether a folder may be removed by the tree and the empty-directory removal, or
// emptied by a pattern for every entry: never a root, the Windows or system directory (also as
// the log named it), a place all programs share or an ancestor of one, in any written form (".",
// "..", "/", a doubled backslash, "\\?\", an administrative share, short names) and by what it is
// under any other name (another drive letter, a link or junction on the way), nor a folder
// written with a wildcard. A folder whose comparable form cannot be made, or that is there but
// cannot be opened to see what it is, counts as shared.
Guard GuardOfFolder(std::string_view directory);

// GuardOfPattern - whether a wildcard pattern may be used for removal: any pattern over a guarded
// folder ("*.*", "*.dll" in the system folder), and a pattern without a folder part (the current
// drive's root), are refused.
Guard GuardOfPattern(const char *pattern);

// GuardOfFile - whether a single file may be removed: not one whose name is a device's.
Guard GuardOfFile(const char *path);

// GuardOfRegistryTree - whether a registry tree may be deleted: never a whole root, a key of one
// component or a key all programs share (base/places.h).
Guard GuardOfRegistryTree(const char *key, int32_t rootCode);

// GuardOfRegistryKey - whether a single (empty) registry key may be deleted: never a whole root, an
// empty key, or a key of the shared keys' table in any of its names. A key of one component that
// the table does not list (a product's own "Gizmo.Document") may go.
Guard GuardOfRegistryKey(const char *key, int32_t rootCode);

// GuardOfIniFile - whether an INI file the installation created may be deleted: a file record in
// the Windows or system folder is kept as a system file, and so is an INI file there or directly in
// a place all programs share (SYSTEM.INI, WIN.INI); never a device's name.
Guard GuardOfIniFile(const char *path);

// GuardOfServiceProgram - whether a service whose command line is commandLine (as the service
// manager holds it: quoted or not, with arguments, "%SystemRoot%" or "\??\" before it) may be
// deleted: only when its program is a file the log installed (a file record of any section).
Guard GuardOfServiceProgram(const char *commandLine);

// GuardOfProgramManagerCommand - whether a Program Manager command may be sent: a DeleteGroup
// only for a group that an icon record of the log names.
Guard GuardOfProgramManagerCommand(const char *command);

// GuardOfStatusFileText - whether an existing file whose first bytes are head may be written over
// by the status file: only when it already is a status file (its first line, after blank and
// comment lines, starts the component: "START COMPONENT").
Guard GuardOfStatusFileText(std::string_view head);
