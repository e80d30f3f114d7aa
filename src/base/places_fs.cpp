// The shared places as the system names them: the shell's folders, the registry's, the temporary
// folders and the Windows and system directories, asked once per run; and what each of them and
// of their ancestors is, whatever names it.
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/platform.h"
#include "base/runstate.h"
#include "base/text.h"

namespace {

enum : int { NO_FOLDER_ID = -1 };
enum Hive : int { CURRENT_USER, LOCAL_MACHINE };

// One shared folder: its id for SHGetFolderPathA, and where the registry names it.
struct FolderSource {
    int folderId;          // a CSIDL value, or NO_FOLDER_ID
    Hive hive;
    const char *key;       // under the hive
    const char *value;     // null when the registry does not name it
};

constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The shell's folders for the current user and for all users. A folder the system does not know
// is simply not in the list.
constexpr FolderSource kFolderSources[] = {
    {0x24, LOCAL_MACHINE, kCurrentVersion, nullptr},                   // the Windows folder
    {0x25, LOCAL_MACHINE, kCurrentVersion, nullptr},                   // System
    {0x29, LOCAL_MACHINE, kCurrentVersion, nullptr},                   // the 32-bit system folder
    {0x14, CURRENT_USER, kShellFolders, "Fonts"},
    {0x26, LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir"},         // Program Files
    {0x2a, LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir (x86)"},   // its x86 twin
    {NO_FOLDER_ID, LOCAL_MACHINE, kCurrentVersion, "ProgramW6432Dir"},
    {0x2b, LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir"},          // Common Files
    {0x2c, LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir (x86)"},
    {NO_FOLDER_ID, LOCAL_MACHINE, kCurrentVersion, "CommonW6432Dir"},
    {0x28, CURRENT_USER, kShellFolders, nullptr},                        // the user's profile
    {0x23, LOCAL_MACHINE, kShellFolders, "Common AppData"},            // ProgramData, All Users
    {0x0b, CURRENT_USER, kShellFolders, "Start Menu"},
    {0x16, LOCAL_MACHINE, kShellFolders, "Common Start Menu"},
    {0x02, CURRENT_USER, kShellFolders, "Programs"},
    {0x17, LOCAL_MACHINE, kShellFolders, "Common Programs"},
    {0x07, CURRENT_USER, kShellFolders, "Startup"},
    {0x18, LOCAL_MACHINE, kShellFolders, "Common Startup"},
    {0x10, CURRENT_USER, kShellFolders, "Desktop"},
    {0x19, LOCAL_MACHINE, kShellFolders, "Common Desktop"},
    {0x05, CURRENT_USER, kShellFolders, "Personal"},                   // Documents
    {0x2e, LOCAL_MACHINE, kShellFolders, "Common Documents"},
    {0x1a, CURRENT_USER, kShellFolders, "AppData"},
    {0x1c, CURRENT_USER, kShellFolders, "Local AppData"},
    {0x06, CURRENT_USER, kShellFolders, "Favorites"},
    {0x1f, LOCAL_MACHINE, kShellFolders, "Common Favorites"},
    {0x09, CURRENT_USER, kShellFolders, "SendTo"},
    {0x15, CURRENT_USER, kShellFolders, "Templates"},
    {0x2d, LOCAL_MACHINE, kShellFolders, "Common Templates"},
    {0x08, CURRENT_USER, kShellFolders, "Recent"},
    {0x21, CURRENT_USER, kShellFolders, "Cookies"},
    {0x22, CURRENT_USER, kShellFolders, "History"},
    {0x20, CURRENT_USER, kShellFolders, "Cache"},                      // the Internet cache
    {0x27, CURRENT_USER, kShellFolders, "My Pictures"},
    {0x0d, CURRENT_USER, kShellFolders, "My Music"},
    {0x0e, CURRENT_USER, kShellFolders, "My Video"},
    {0x36, LOCAL_MACHINE, kShellFolders, "CommonPictures"},
    {0x35, LOCAL_MACHINE, kShellFolders, "CommonMusic"},
    {0x37, LOCAL_MACHINE, kShellFolders, "CommonVideo"},
    {0x13, CURRENT_USER, kShellFolders, "NetHood"},
    {0x1b, CURRENT_USER, kShellFolders, "PrintHood"},
    {0x30, CURRENT_USER, kShellFolders, "Administrative Tools"},
    {0x2f, LOCAL_MACHINE, kShellFolders, "Common Administrative Tools"},
};
constexpr int kProfileFolderId = 0x28;

// SHGetFolderPathA, from the shell when it has it: the program must start where it does not.
typedef LONG(WINAPI *FolderPathCall)(HWND owner, int folderId, HANDLE token, DWORD flags, LPSTR path);

struct ShellLibrary {
    HMODULE module = nullptr;
    FolderPathCall call = nullptr;
    ShellLibrary() {
        // Older systems without it in the shell get it from its redistributable library.
        for (const char *name : {"shell32.dll", "shfolder.dll"}) {
            module = LoadLibraryA(name);
            if (!module) continue;
            FARPROC found = GetProcAddress(module, "SHGetFolderPathA");
            // Through a plain function type: the call's own type is not the generic one.
            call = reinterpret_cast<FolderPathCall>(reinterpret_cast<void (*)()>(found));
            if (call) return;
            FreeLibrary(module);
            module = nullptr;
        }
    }
    ~ShellLibrary() {
        if (module) FreeLibrary(module);
    }
};

struct KnownPlaces {
    SharedPlaceList list;
    SharedIdentityList identities;
    bool made;
};
KnownPlaces known;

// Adds the folder path (any spelling) in comparable form; a folder that cannot be put in that form
// is not added, since no removal can then match it either.
void AddFolder(const char *path, bool withChildren) {
    char form[TEXT_SIZE];
    if (path[0] && ComparablePlace(path, form)) AddSharedPlace(known.list, form, withChildren);
}

// Folders of the user's profile that every program shares, named by the system only through calls
// that older systems lack (its known folders), and the profiles root's Public folder.
constexpr const char *kProfileSubfolders[] = {
    "Downloads", "Links", "Saved Games", "Searches", "Contacts", "Favorites", "Pictures", "Music", "Videos",
    "Documents", "Desktop", "AppData", "AppData\\Local", "AppData\\LocalLow", "AppData\\Roaming",
    "AppData\\Local\\Microsoft", "AppData\\Roaming\\Microsoft", "AppData\\Local\\Temp",
};
constexpr const char *kProfilesRootSubfolders[] = {
    "Public\\Documents", "Public\\Desktop", "Public\\Downloads", "Public\\Music", "Public\\Pictures", "Public\\Videos",
};

// Adds each of the names as a folder in folder.
template <size_t N>
void AddFolderIn(const char *folder, const char *const (&names)[N]) {
    for (const char *name : names) {
        char path[TEXT_SIZE];
        if (CopyText(path, folder) && AppendText(path, "\\") && AppendText(path, name)) AddFolder(path, false);
    }
}

void AddFromShell(const ShellLibrary &shell, const FolderSource &source) {
    char path[MAX_PATH] = "";
    if (!shell.call || source.folderId == NO_FOLDER_ID) return;
    if (shell.call(nullptr, source.folderId, nullptr, 0, path) != 0) return;  // not on this system
    path[MAX_PATH - 1] = '\0';
    AddFolder(path, false);
    // The profiles root holds every user's profile folder, each shared by the programs of its user.
    char form[TEXT_SIZE], parent[TEXT_SIZE];
    if (source.folderId != kProfileFolderId || !ComparablePlace(path, form)) return;
    AddFolderIn(form, kProfileSubfolders);
    if (!ParentPlace(form, parent)) return;
    AddSharedPlace(known.list, parent, true);
    AddFolderIn(parent, kProfilesRootSubfolders);
}

void AddFromRegistry(const FolderSource &source) {
    if (!source.value) return;
    HKEY key;
    HKEY hive = source.hive == CURRENT_USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExA(hive, source.key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;  // none named
    char path[MAX_PATH];
    DWORD size = sizeof path - 1;
    DWORD type = REG_NONE;
    LONG result = RegQueryValueExA(key, source.value, nullptr, &type, reinterpret_cast<BYTE *>(path), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return;  // an unexpanded or odd value names nothing sure
    path[size < sizeof path ? size : sizeof path - 1] = '\0';
    AddFolder(path, false);
}

// Folders of the Windows folder that every program shares. A 32-bit program on 64-bit Windows
// reaches the 64-bit system folder only as Sysnative (its System32 is the 32-bit one).
constexpr const char *kWindowsSubfolders[] = {
    "TEMP", "inf", "help", "fonts", "winsxs", "system32\\drivers", "syswow64", "Sysnative", "Sysnative\\drivers",
};

// Folders every program shares that the environment names: a 32-bit program on 64-bit Windows is
// shown the x86 Program Files and Common Files by the shell and by its view of the registry (Wine
// names the 64-bit ones nowhere else), and learns of the 64-bit ones only here.
constexpr const char *kFolderVariables[] = {
    "ProgramW6432", "CommonProgramW6432", "ProgramFiles", "ProgramFiles(x86)", "CommonProgramFiles",
    "CommonProgramFiles(x86)", "ProgramData", "ALLUSERSPROFILE", "PUBLIC", "SystemRoot", "windir",
};

void AddEnvironmentFolders() {
    for (const char *name : kFolderVariables) {
        char path[MAX_PATH];
        DWORD n = GetEnvironmentVariableA(name, path, sizeof path);
        if (n && n < sizeof path) AddFolder(path, false);
    }
}

// The most places SharedPlaces can find: each source from the shell and from the registry, the
// environment's,
// profiles root, the temporary folder, the Windows and system folders and the Windows folder's own,
// the profile's own and the profiles root's.
constexpr size_t kMostPlaces = 2 * (sizeof kFolderSources / sizeof kFolderSources[0]) + 1 + 3 +
                               sizeof kFolderVariables / sizeof kFolderVariables[0] +
                               sizeof kWindowsSubfolders / sizeof kWindowsSubfolders[0] +
                               sizeof kProfileSubfolders / sizeof kProfileSubfolders[0] +
                               sizeof kProfilesRootSubfolders / sizeof kProfilesRootSubfolders[0];
static_assert(kMostPlaces <= SHARED_PLACE_CAPACITY, "the list must hold every shared place");

// The temporary folders (the current user's, the system's), the Windows and system directories and
// the Windows folder's shared folders.
void AddSystemFolders() {
    char path[MAX_PATH];
    DWORD n = GetTempPathA(sizeof path, path);
    if (n && n < sizeof path) AddFolder(path, false);
    UINT w = GetSystemDirectoryA(path, sizeof path);
    if (w && w < sizeof path) AddFolder(path, false);
    w = GetWindowsDirectoryA(path, sizeof path);
    if (!w || w >= sizeof path) return;  // no Windows folder to find them in
    AddFolder(path, false);
    for (const char *name : kWindowsSubfolders) {
        char folder[TEXT_SIZE];
        if (CopyText(folder, path) && AppendText(folder, "\\") && AppendText(folder, name)) AddFolder(folder, false);
    }
}

// Whether a failed open's error says that nothing is there (no file, folder, drive, share or medium),
// rather than that something is there which cannot be opened.
bool IsNothingThere(DWORD error) {
    static constexpr DWORD kMissing[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE,
                                         ERROR_NOT_READY,      ERROR_BAD_NETPATH,    ERROR_BAD_NET_NAME,
                                         ERROR_INVALID_NAME,   ERROR_BAD_PATHNAME};
    for (DWORD missing : kMissing)
        if (error == missing) return true;
    return false;
}

// The system's queries of an open file's index and of its volume's serial number, from ntdll where
// there is one (not on the host): GetFileInformationByHandle asks both at once, and under Wine the
// volume's serial number costs five times the open (a round trip to its mount manager), so it is
// asked only for a folder whose index is that of a shared place.
typedef LONG(WINAPI *FileQueryCall)(HANDLE file, void *status, void *information, DWORD length, int kind);
enum : int { FILE_INTERNAL_INFORMATION = 6, FILE_FS_VOLUME_INFORMATION = 1 };
constexpr LONG kStatusBufferOverflow = static_cast<LONG>(0x80000005u);  // the fixed part is filled
struct IoStatus {
    void *status;  // the status, or a pointer, as the system writes it
    uintptr_t information;
};
struct FileQueries {
    bool looked;
    FileQueryCall file;
    FileQueryCall volume;
} queries;

template <typename Call> Call Entry(HMODULE module, const char *name) {
    // Through a plain function type: the call's own type is not the generic one.
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const FileQueries &Queries() {
    if (queries.looked) return queries;
    queries.looked = true;
    HMODULE ntdll = LoadLibraryA("ntdll.dll");  // loaded in every process of NT: never freed
    if (!ntdll) return queries;
    queries.file = Entry<FileQueryCall>(ntdll, "NtQueryInformationFile");
    queries.volume = Entry<FileQueryCall>(ntdll, "NtQueryVolumeInformationFile");
    return queries;
}

// A file or folder opened only to ask what it is; closed at scope end.
struct OpenedFolder {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool volumeRead = false;  // identity.volume holds the serial number
    FolderIdentity identity = {};

    IdentityRead Open(const char *path) {
        // The Windows 95 family opens no folder: there only the text can be compared.
        if (runState.platform == PLATFORM_OTHER) return IDENTITY_NONE;
        // No access to the contents and every sharing mode: a folder in use opens all the same.
        file = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return IsNothingThere(GetLastError()) ? IDENTITY_NONE : IDENTITY_DOUBTFUL;
        return ReadIndex() ? IDENTITY_READ : IDENTITY_DOUBTFUL;
    }
    bool ReadIndex() {
        const FileQueries &calls = Queries();
        IoStatus status;
        uint64_t index = 0;
        if (calls.file && calls.volume) {
            if (calls.file(file, &status, &index, sizeof index, FILE_INTERNAL_INFORMATION) != 0) return false;
            identity.indexHigh = static_cast<uint32_t>(index >> 32);
            identity.indexLow = static_cast<uint32_t>(index);
            return true;
        }
        BY_HANDLE_FILE_INFORMATION information;
        if (!GetFileInformationByHandle(file, &information)) return false;
        identity = FolderIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
        return volumeRead = true;
    }
    void ReadVolume() {
        if (volumeRead) return;
        struct {
            int64_t created;
            DWORD serial;
            DWORD labelLength;
            BYTE supportsObjects;
            uint16_t label[34];
        } volume;
        IoStatus status;
        LONG result = Queries().volume(file, &status, &volume, sizeof volume, FILE_FS_VOLUME_INFORMATION);
        // A longer label is not needed. A volume that gives no serial number counts as number 0, as
        // GetFileInformationByHandle gives it (Wine does so for a drive letter its mount manager does
        // not know): the same for every name of its files.
        identity.volume = result == 0 || result == kStatusBufferOverflow ? volume.serial : 0;
        volumeRead = true;
    }
    ~OpenedFolder() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

// Whether an earlier place than the one at index before is form or lies in it: its ancestors were
// all read then.
bool IsWalked(const char *form, int32_t before) {
    std::string_view folder(form);
    if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);  // a drive root's own backslash
    for (int32_t i = 0; i < before; i++) {
        std::string_view place(known.list.places[i].path);
        if (StartsWithNoCase(place, folder) && (place.size() == folder.size() || place[folder.size()] == '\\'))
            return true;
    }
    return false;
}

// The identities of a place and of each of its ancestors; those that cannot be read are left out
// (a folder that is not there, or one that is there but not readable, whose text still counts).
void AddIdentities(int32_t at) {
    const SharedPlace &place = known.list.places[at];
    char form[TEXT_SIZE];
    bool withChildren = place.withChildren;
    if (!CopyText(form, place.path)) return;
    for (;;) {
        FolderIdentity identity;
        if (ReadFolderIdentity(form, identity) == IDENTITY_READ) AddSharedIdentity(known.identities, identity, withChildren);
        withChildren = false;
        char parent[TEXT_SIZE];
        if (!ParentPlace(form, parent) || IsWalked(parent, at)) return;  // the root was the last, or read already
        CopyText(form, parent);
    }
}

}  // namespace

const SharedPlaceList &SharedPlaces() {
    if (known.made) return known.list;
    known.list.count = 0;
    known.list.overflowed = false;
    ShellLibrary shell;
    for (const FolderSource &source : kFolderSources) {
        AddFromShell(shell, source);
        AddFromRegistry(source);
    }
    AddSystemFolders();
    AddEnvironmentFolders();
    known.identities.count = 0;
    known.identities.overflowed = false;
    for (int32_t i = 0; i < known.list.count; i++) AddIdentities(i);
    known.made = true;
    return known.list;
}

const SharedIdentityList &SharedIdentities() {
    SharedPlaces();
    return known.identities;
}

void ForgetSharedPlaces() { known.made = false; }

IdentityRead ReadFolderIdentity(const char *path, FolderIdentity &identity) {
    OpenedFolder opened;
    IdentityRead read = opened.Open(path);
    if (read != IDENTITY_READ) return read;
    opened.ReadVolume();
    identity = opened.identity;
    return IDENTITY_READ;
}

bool IsSharedByIdentity(const char *form) {
    const SharedIdentityList &list = SharedIdentities();
    OpenedFolder folder;
    IdentityRead read = folder.Open(form);
    if (read != IDENTITY_READ) return read == IDENTITY_DOUBTFUL;  // nothing there: its text was all to compare
    // The folder's parent, for the profiles root's rule: the folder is there, so its parent is too.
    OpenedFolder parent;
    char parentForm[TEXT_SIZE];
    IdentityRead parentRead = ParentPlace(form, parentForm) ? parent.Open(parentForm) : IDENTITY_NONE;
    if (parentRead == IDENTITY_DOUBTFUL) return true;
    const FolderIdentity *parentIdentity = parentRead == IDENTITY_READ ? &parent.identity : nullptr;
    if (!MayBeSharedIdentityIn(folder.identity, parentIdentity, list)) return false;
    // An index of a shared place's: only the volumes tell it from the same index on another volume.
    folder.ReadVolume();
    if (parentIdentity) parent.ReadVolume();
    return IsSharedIdentityIn(folder.identity, parentIdentity, list);
}

bool IsSameFolderByIdentity(const char *a, const char *b) {
    FolderIdentity first, second;
    return ReadFolderIdentity(a, first) == IDENTITY_READ && ReadFolderIdentity(b, second) == IDENTITY_READ &&
           SameIdentity(first, second);
}

// A path in a machine's administrative share of its Windows folder ("\\host\ADMIN$\System32")
// written in form as in this machine's Windows folder, as "\\host\C$\" is written "C:\". False
// when it does not fit; a form on any other share or drive stays as it is.
static bool ReadAdminShare(char (&form)[TEXT_SIZE]) {
    const char *server = form[0] == '\\' && form[1] == '\\' ? strchr(form + 2, '\\') : nullptr;
    const char *rest = server ? strchr(server + 1, '\\') : nullptr;  // none: the share's root, a root
    if (!rest || !EqualsNoCase(std::string_view(server + 1, static_cast<size_t>(rest - server - 1)), "ADMIN$"))
        return true;
    char windows[TEXT_SIZE];
    char path[TEXT_SIZE];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    return n && n < sizeof windows && CopyText(path, windows) && AppendText(path, "\\") && AppendText(path, rest) &&
           ResolvePathText(path, form);
}

bool ComparablePlace(std::string_view path, char (&form)[TEXT_SIZE]) {
    if (!ResolvePathText(path, form) || !ReadAdminShare(form)) return false;
    // Only a short alias spells a folder other than by its letters, and every alias the system
    // makes holds a "~": other forms need no lookup on the disk (one per component), as places
    // are compared without regard to case.
    if (IsRootPlace(form) || !strchr(form, '~')) return true;
    if (!NormalizePath(form, sizeof form, true)) return false;
    size_t length = strlen(form);
    while (length > 3 && form[length - 1] == '\\') form[--length] = '\0';
    return true;
}

bool IsSharedFolder(std::string_view path) {
    char form[TEXT_SIZE];
    return !ComparablePlace(path, form) || IsSharedPlaceIn(form, SharedPlaces()) || IsSharedByIdentity(form);
}
