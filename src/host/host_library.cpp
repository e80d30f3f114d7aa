// Libraries loaded by name: the host has one, the shell's, with the one call the portable modules
// ask of it (SHGetFolderPathA); any other library is missing, as on a system that lacks it.
#include <cstring>
#include <strings.h>

#include "host/host.h"

namespace {

// The shell's folders of a Windows NT machine with one user, "User", as the system names them
// (CSIDL values): under the host root, where the Windows program finds them on a machine of its
// own, so that both builds refuse the same shared places. A folder not in the table is one the
// system does not know.
struct ShellFolder {
    int id;
    const char *path;
};
constexpr ShellFolder kShellFolders[] = {
    {0x24, "C:\\WINDOWS"},
    {0x25, "C:\\WINDOWS\\SYSTEM32"},
    {0x29, "C:\\WINDOWS\\SYSTEM32"},
    {0x14, "C:\\WINDOWS\\Fonts"},
    {0x26, "C:\\Program Files"},
    {0x2a, "C:\\Program Files (x86)"},
    {0x2b, "C:\\Program Files\\Common Files"},
    {0x2c, "C:\\Program Files (x86)\\Common Files"},
    {0x28, "C:\\Users\\User"},
    {0x23, "C:\\ProgramData"},
    {0x0b, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {0x16, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
    {0x02, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {0x17, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {0x07, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {0x18, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {0x10, "C:\\Users\\User\\Desktop"},
    {0x19, "C:\\Users\\Public\\Desktop"},
    {0x05, "C:\\Users\\User\\Documents"},
    {0x2e, "C:\\Users\\Public\\Documents"},
    {0x1a, "C:\\Users\\User\\AppData\\Roaming"},
    {0x1c, "C:\\Users\\User\\AppData\\Local"},
    {0x06, "C:\\Users\\User\\Favorites"},
    {0x09, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
    {0x15, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
    {0x2d, "C:\\ProgramData\\Microsoft\\Windows\\Templates"},
    {0x08, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
    {0x21, "C:\\Users\\User\\AppData\\Local\\Microsoft\\Windows\\INetCookies"},
    {0x22, "C:\\Users\\User\\AppData\\Local\\Microsoft\\Windows\\History"},
    {0x20, "C:\\Users\\User\\AppData\\Local\\Microsoft\\Windows\\INetCache"},
    {0x27, "C:\\Users\\User\\Pictures"},
    {0x0d, "C:\\Users\\User\\Music"},
    {0x0e, "C:\\Users\\User\\Videos"},
    {0x36, "C:\\Users\\Public\\Pictures"},
    {0x35, "C:\\Users\\Public\\Music"},
    {0x37, "C:\\Users\\Public\\Videos"},
    {0x13, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts"},
    {0x1b, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts"},
    {0x30, "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {0x2f, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
};

// E_FAIL: the system does not know the folder.
constexpr LONG kFolderUnknown = static_cast<LONG>(0x80004005u);

LONG WINAPI HostFolderPath(HWND, int folderId, HANDLE, DWORD, LPSTR path) {
    for (const ShellFolder &folder : kShellFolders) {
        if (folder.id != folderId) continue;
        size_t length = strlen(folder.path);
        static_assert(sizeof "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
                             "Administrative Tools" <= MAX_PATH, "every folder fits the caller's buffer");
        memcpy(path, folder.path, length + 1);
        return 0;
    }
    path[0] = '\0';
    return kFolderUnknown;
}

// The shell library's handle: any address that is no other object's.
char shellLibrary;

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
    if (name && strcasecmp(name, "shell32.dll") == 0) return reinterpret_cast<HMODULE>(&shellLibrary);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module != reinterpret_cast<HMODULE>(&shellLibrary) || !name || strcmp(name, "SHGetFolderPathA") != 0)
        return nullptr;
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&HostFolderPath));
}

BOOL FreeLibrary(HMODULE module) { return module == reinterpret_cast<HMODULE>(&shellLibrary); }
