// The self-registration fixtures record each call as one line of the value "Calls" under
// HKEY_CURRENT_USER\Software\kutest-selfreg, which the test reads and removes.
#pragma once
#include <windows.h>

#include <string>

inline void RecordCall(const std::string &line) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\kutest-selfreg", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    char existing[8192];
    DWORD size = sizeof existing;
    DWORD type = 0;
    std::string calls;
    if (RegQueryValueExA(key, "Calls", nullptr, &type, reinterpret_cast<BYTE *>(existing), &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 0)
        calls.assign(existing, size - 1);
    calls += line + "\n";
    RegSetValueExA(key, "Calls", 0, REG_SZ, reinterpret_cast<const BYTE *>(calls.c_str()),
                   static_cast<DWORD>(calls.size() + 1));
    RegCloseKey(key);
}

inline std::string CurrentDirectory() {
    char directory[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof directory, directory);
    return n && n < sizeof directory ? std::string(directory, n) : std::string("?");
}
