// The shared places as the system names them: the shell's folders, the registry's, the temporary
// folders and the Windows and system directories, asked once per run.
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/platform.h"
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
    bool made;
};
KnownPlaces known;

// Adds the folder path (any spelling) in comparable form; a folder that cannot be put in that form
// is not added, since no removal can then match it either.
void AddFolder(const char *path, bool withChildren) {
    char form[TEXT_SIZE];
    if (path[0] && ComparablePlace(path, form)) AddSharedPlace(known.list, form, withChildren);
}

// The parent folder of a comparable form, into parent; false for a root.
bool ParentOf(const char *form, char (&parent)[TEXT_SIZE]) {
    const char *name = FileNamePart(form);
    if (IsRootPlace(form) || name == form) return false;
    size_t length = static_cast<size_t>(name - form - 1);
    if (length == 2 && form[1] == ':') length++;  // a drive root keeps its backslash
    return CopyText(parent, std::string_view(form, length));
}

void AddFromShell(const ShellLibrary &shell, const FolderSource &source) {
    char path[MAX_PATH] = "";
    if (!shell.call || source.folderId == NO_FOLDER_ID) return;
    if (shell.call(nullptr, source.folderId, nullptr, 0, path) != 0) return;  // not on this system
    path[MAX_PATH - 1] = '\0';
    AddFolder(path, false);
    // The profiles root holds every user's profile folder, each shared by the programs of its user.
    char form[TEXT_SIZE], parent[TEXT_SIZE];
    if (source.folderId == kProfileFolderId && ComparablePlace(path, form) && ParentOf(form, parent))
        AddSharedPlace(known.list, parent, true);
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

// The temporary folders: the current user's, and the system's in the Windows directory.
void AddTemporaryFolders() {
    char path[MAX_PATH];
    DWORD n = GetTempPathA(sizeof path, path);
    if (n && n < sizeof path) AddFolder(path, false);
    UINT w = GetWindowsDirectoryA(path, sizeof path);
    if (w && w < sizeof path) {
        AddFolder(path, false);
        if (AppendText(path, "\\TEMP")) AddFolder(path, false);
    }
    w = GetSystemDirectoryA(path, sizeof path);
    if (w && w < sizeof path) AddFolder(path, false);
}

}  // namespace

const SharedPlaceList &SharedPlaces() {
    if (known.made) return known.list;
    known.list.count = 0;
    ShellLibrary shell;
    for (const FolderSource &source : kFolderSources) {
        AddFromShell(shell, source);
        AddFromRegistry(source);
    }
    AddTemporaryFolders();
    known.made = true;
    return known.list;
}

void ForgetSharedPlaces() { known.made = false; }

bool ComparablePlace(std::string_view path, char (&form)[TEXT_SIZE]) {
    if (!ResolvePathText(path, form)) return false;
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
    return !ComparablePlace(path, form) || IsSharedPlaceIn(form, SharedPlaces());
}
