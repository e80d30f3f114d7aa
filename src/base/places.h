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
// Room for every place SharedPlaces can find (checked where it finds them), with the profiles root.
enum : int32_t { SHARED_PLACE_CAPACITY = 160 };
struct SharedPlaceList {
    SharedPlace places[SHARED_PLACE_CAPACITY];
    int32_t count;
    bool overflowed;  // a place did not fit: every folder counts as shared, as one may be the missing place
};

// AddSharedPlace - appends a folder in comparable form to the list (a place already there only takes
// withChildren); false when the form is empty or the list is full, which marks it overflowed.
bool AddSharedPlace(SharedPlaceList &list, const char *form, bool withChildren);

// IsSharedPlaceIn - whether a folder in comparable form is a root, one of the list's places, an
// ancestor of one, or a folder directly in a place listed with its children; any folder when the
// list overflowed.
bool IsSharedPlaceIn(const char *form, const SharedPlaceList &list);

// ParentPlace - the folder a comparable form lies directly in, into parent; false for a root.
bool ParentPlace(const char *form, char (&parent)[TEXT_SIZE]);

// What a folder is, whatever names it (another drive letter, a share, a link or junction on the
// way): the serial number of its volume and its file index there, as the system gives them for an
// open handle.
struct FolderIdentity {
    uint32_t volume;
    uint32_t indexHigh;
    uint32_t indexLow;
};

// SameIdentity - whether a and b are the identity of one folder.
bool SameIdentity(const FolderIdentity &a, const FolderIdentity &b);

// The identities of the shared places and of each of their ancestors; withChildren: the profiles
// root, whose every folder is shared.
struct SharedIdentity {
    FolderIdentity identity;
    bool withChildren;
};
enum : int32_t { SHARED_IDENTITY_CAPACITY = 512 };
struct SharedIdentityList {
    SharedIdentity items[SHARED_IDENTITY_CAPACITY];
    int32_t count;
    bool overflowed;  // an identity did not fit: every folder counts as shared
};

// AddSharedIdentity - adds identity to the list (one already there only takes withChildren); false
// when the list is full, which marks it overflowed.
bool AddSharedIdentity(SharedIdentityList &list, const FolderIdentity &identity, bool withChildren);

// IsSharedIdentityIn - whether the folder whose identity is folder, lying in the folder whose
// identity is parent (null when unknown or a root), is shared by what it is: its identity is one of
// the list's, or its parent's is that of a place listed with its children; any folder when the
// list overflowed.
bool IsSharedIdentityIn(const FolderIdentity &folder, const FolderIdentity *parent, const SharedIdentityList &list);

// MayBeSharedIdentityIn - IsSharedIdentityIn by the file indexes alone (the volumes left out): false
// when no identity of the list could be the folder's or, with its children, its parent's. The
// volume's serial number is asked only when this is true: under Wine it costs more than the open.
bool MayBeSharedIdentityIn(const FolderIdentity &folder, const FolderIdentity *parent, const SharedIdentityList &list);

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

// SharedIdentities - the identities of the shared places (SharedPlaces) and of all their ancestors,
// read once with the places; empty where the system gives folders no identity.
const SharedIdentityList &SharedIdentities();

// ForgetSharedPlaces - makes the next SharedPlaces and SharedIdentities calls ask the system again
// (tests that change it).
void ForgetSharedPlaces();

// How ReadFolderIdentity went.
enum IdentityRead : int {
    IDENTITY_READ,      // identity holds what the folder is
    IDENTITY_NONE,      // nothing is there, or the system gives no identity (the Windows 95 family
                        // opens no folder): only the text can be compared
    IDENTITY_DOUBTFUL,  // something is there, but what it is cannot be read
};

// ReadFolderIdentity - what the folder (or file) path names is: opened without any access to its
// contents and shared with everyone, through every link, junction and drive letter on the way;
// its file index and its volume's serial number (0 for a volume that gives none).
IdentityRead ReadFolderIdentity(const char *path, FolderIdentity &identity);

// ComparablePlace - a folder in the form in which places are compared: resolved (ResolvePathText),
// a path in a machine's "ADMIN$" share read as one in the Windows folder, every existing component
// in its long name (looked up only for a text holding a "~", the mark of every short alias), no
// trailing backslash (a drive root keeps its own). False when it cannot be made.
bool ComparablePlace(std::string_view path, char (&form)[TEXT_SIZE]);

// IsSharedByIdentity - whether the folder of the comparable form form is by what it is a shared
// place, an ancestor of one or a folder directly in the profiles root (SharedIdentities), whatever
// names it; true as well when it is there but what it (or its parent) is cannot be read. False when
// nothing is there: then only its text can be compared.
bool IsSharedByIdentity(const char *form);

// IsSameFolderByIdentity - whether the comparable forms a and b name one folder, by what each is;
// false when either cannot be read.
bool IsSameFolderByIdentity(const char *a, const char *b);

// IsSharedFolder - whether the folder path (absolute, any spelling, a trailing backslash or not)
// is a root or a place all programs share (SharedPlaces), or an ancestor of one, by its text or by
// what it is (IsSharedByIdentity); true as well when its comparable form cannot be made or it is
// there but what it is cannot be read, so that a doubtful folder is never removed.
bool IsSharedFolder(std::string_view path);
