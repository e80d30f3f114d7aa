// Places every program shares: the folders and registry keys that no install log may remove,
// however a path or key is spelled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/sizes.h"

// ResolvePathText - the place an absolute path names, in plain spelling, into resolved: "/" read
// as "\", empty components (a doubled backslash) dropped, "." and ".." resolved (never above the
// root), the dots and blanks the system drops from the end of a name dropped, "\\?\X:\" read as
// "X:\", "\\?\UNC\host\share" as "\\host\share", an administrative share "\\host\C$\" as "C:\".
// A drive root keeps its backslash ("C:\"), a share root has none ("\\host\share"). False for a
// path that names no place this way: relative, in the device namespace ("\\.\", "\\?\" other
// than a drive or UNC path), a UNC path without a share, or a result over 255 characters.
bool ResolvePathText(std::string_view path, char (&resolved)[TEXT_SIZE]);

// IsDeviceNamespacePath - whether path is written in the system's device namespace ("\\.\" or
// "\\?\" followed by anything but a drive or UNC path), which the log reader never takes.
bool IsDeviceNamespacePath(std::string_view path);

// IsRootPlace - whether a resolved path is a drive root ("C:\") or a share root ("\\host\share").
bool IsRootPlace(std::string_view resolved);

// A folder all programs share, in comparable form; withChildren: each folder directly in it is
// shared too (the profiles root: every profile folder).
struct SharedPlace {
    char path[TEXT_SIZE];
    bool withChildren;
};
enum : int32_t { SHARED_PLACE_CAPACITY = 40 };
struct SharedPlaceList {
    SharedPlace places[SHARED_PLACE_CAPACITY];
    int32_t count;
};

// AddSharedPlace - appends a folder in comparable form to the list; false when the list is full.
bool AddSharedPlace(SharedPlaceList &list, const char *form, bool withChildren);

// IsSharedPlaceIn - whether a folder in comparable form is a root, one of the list's places, an
// ancestor of one, or a folder directly in a place listed with its children.
bool IsSharedPlaceIn(const char *form, const SharedPlaceList &list);

// IsDeviceFileName - whether the last component of path names a device (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, CLOCK$, CONIN$, CONOUT$, with any extension): the system opens the device,
// not a file, so there is nothing of the installation's there to remove.
bool IsDeviceFileName(std::string_view path);

// IsSharedRegistryKey - whether key under the root of rootCode is a key all programs share: the
// whole root, a key of one component ("Software"), or one of the shared keys ("Software\Microsoft",
// "...\CurrentVersion\Run", "System\CurrentControlSet", ...), in any spelling of its backslashes
// and also under Wow6432Node. Under HKEY_USERS the first component names the user and is not
// counted. No registry tree record may remove such a key.
bool IsSharedRegistryKey(int32_t rootCode, std::string_view key);

// IsListedSharedRegistryKey - whether key is one of the shared keys of the table (the one-component
// rule apart): the created-key cascade stops below such a key.
bool IsListedSharedRegistryKey(int32_t rootCode, std::string_view key);

// SharedPlaces - the folders all programs share on this machine, asked of the system once: the
// shell's folders for the current user and for all users (through SHGetFolderPathA when the shell
// has it, and the registry values under Software\Microsoft\Windows\CurrentVersion and its shell
// folders keys), the temporary folders, the Windows and system directories, and the profiles
// root with every profile folder in it.
const SharedPlaceList &SharedPlaces();

// ForgetSharedPlaces - makes the next SharedPlaces call ask the system again (tests that change it).
void ForgetSharedPlaces();

// ComparablePlace - a folder in the form in which places are compared: resolved (ResolvePathText),
// every existing component in its long name (looked up only for a text holding a "~", the mark of
// every short alias), no trailing backslash (a drive root keeps its own).
// False when it cannot be made.
bool ComparablePlace(std::string_view path, char (&form)[TEXT_SIZE]);

// IsSharedFolder - whether the folder path (absolute, any spelling, a trailing backslash or not)
// is a root or a place all programs share (SharedPlaces), or an ancestor of one; true as well when
// its comparable form cannot be made, so that a doubtful folder is never removed.
bool IsSharedFolder(std::string_view path);
