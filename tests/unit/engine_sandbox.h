// Test helpers for the engine's actions under Wine: files with content and attributes, whole
// folders removed before and after each test.
#pragma once
#include <windows.h>

#include <string>

#include "tree_removal.h"

namespace sandbox {

// Creates or truncates the file with the given attributes, so passing FILE_ATTRIBUTE_READONLY
// makes a read-only file in one step; true only when every byte was written.
inline bool WriteFile(const std::string &path, const std::string &content, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // The leading :: calls the Win32 function rather than this helper of the same name in sandbox.
    BOOL ok = ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // The handle is closed before the result is checked, so a failed write still releases it.
    CloseHandle(file);
    return ok && written == content.size();
}

// Returns at most the first 4096 bytes, or "<missing>" when the file cannot be opened, so a test
// can tell an absent file from an empty one.
inline std::string ReadFile(const std::string &path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    // read starts at 0, so a failed read yields an empty string.
    DWORD read = 0;
    ::ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// Files and folders alike count as existing.
inline bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// How many files or folders match the wildcard pattern.
inline int CountMatches(const std::string &pattern) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    // The do-while counts the entry FindFirstFileA already returned, so a single match gives 1.
    do count++;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

inline std::string WindowsDirectory() {
    char buffer[MAX_PATH];
    // n is the length without the terminating null.
    UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
    return std::string(buffer, n);
}

inline std::string SystemDirectory() {
    char buffer[MAX_PATH];
    UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
    return std::string(buffer, n);
}

}  // namespace sandbox
