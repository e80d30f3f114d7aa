// Clean-up for tests: a file or a folder tree removed with everything in it, and a registry key
// removed with all its subkeys. Used by the unit tests of the engine and by the end-to-end tests.
#pragma once
#include <windows.h>

#include <string>

namespace sandbox {

// RemoveTree - removes a file, or a folder and everything in it (read-only entries included); true
// when nothing is left. Wide \\?\ paths, so that entries beyond the ANSI path limit go too.
inline bool RemoveTree(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // nothing there
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != 0;
}

// The same for an ANSI path, made full first: \\?\ takes no relative parts, "..", or "/".
inline bool RemoveTree(const std::string &path) {
    wchar_t wide[MAX_PATH];
    int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    if (n <= 1) return false;
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(wide, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    std::wstring folder(full, length);
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return RemoveTree(L"\\\\?\\" + folder);
}

// DeleteKeyTree - removes a registry key with all its subkeys; true when it is gone.
inline bool DeleteKeyTree(HKEY parent, const std::string &key) {
    HKEY opened;
    LONG status = RegOpenKeyExA(parent, key.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
    if (status == ERROR_FILE_NOT_FOUND) return true;  // nothing there
    if (status == ERROR_SUCCESS) {
        char name[256];
        DWORD length = sizeof name;
        // Always the first subkey, since each one found is deleted; one that cannot go ends the loop.
        while (RegEnumKeyExA(opened, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
               DeleteKeyTree(opened, name))
            length = sizeof name;
        RegCloseKey(opened);
    }
    return RegDeleteKeyA(parent, key.c_str()) == ERROR_SUCCESS;
}

}  // namespace sandbox
