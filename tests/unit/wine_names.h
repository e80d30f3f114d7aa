// The name Wine's drive Z: gives a Windows path: Z: is the Linux root, so every file of the prefix
// has there a second name that shares no text with its own.
#pragma once
#include <windows.h>

#include <string>

namespace sandbox {

// UnixDriveName - path (a Windows path of the prefix) written through drive Z:, or "" when this is
// no Wine or Z: is not the Linux root there.
inline std::string UnixDriveName(const std::string &path) {
    typedef char *(CDECL * UnixNameCall)(const wchar_t *path);
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    UnixNameCall call = reinterpret_cast<UnixNameCall>(reinterpret_cast<void (*)()>(found));
    wchar_t wide[MAX_PATH];
    if (!call || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
    char *unixName = call(wide);
    if (!unixName) return "";
    std::string name = std::string("Z:") + unixName;
    HeapFree(GetProcessHeap(), 0, unixName);
    for (char &c : name)
        if (c == '/') c = '\\';
    // Z: must name the same folder, not merely some folder of that name.
    DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && attributes == GetFileAttributesA(path.c_str()) ? name : "";
}

}  // namespace sandbox
