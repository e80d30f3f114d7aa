// The delayed file operations that wait for the next restart, as the tests read and restore them:
// the raw PendingFileRenameOperations data (REG_MULTI_SZ, read as ANSI) and the pairs in it, and the
// lines of WININIT.INI's [rename] section. Used by the unit tests of the engine and by the
// end-to-end tests alike.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace pending {

constexpr char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPendingValue[] = "PendingFileRenameOperations";

// One delayed operation: the file and its new name, without the "\??\" and "!" marks the system
// puts before them; an empty target means deletion.
struct PendingOperationItem {
    std::string source;
    std::string target;
};

// PendingFileOperations - the raw data of the delayed operations: names, each ending in a zero;
// empty when none wait.
inline std::string PendingFileOperations() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key)) return std::string();
    DWORD size = 0;
    std::string data;
    if (!RegQueryValueExA(key, kPendingValue, nullptr, nullptr, nullptr, &size) && size > 0) {
        data.resize(size);
        if (RegQueryValueExA(key, kPendingValue, nullptr, nullptr, reinterpret_cast<BYTE *>(&data[0]), &size))
            data.clear();
        else
            data.resize(size);
    }
    RegCloseKey(key);
    return data;
}

// SetPendingFileOperations - puts raw data back; empty data removes the value.
inline void SetPendingFileOperations(const std::string &data) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key)) return;
    if (data.empty())
        RegDeleteValueA(key, kPendingValue);  // a missing value is fine: nothing waited
    else
        RegSetValueExA(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(data.data()),
                       static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// Puts the pending operations back as they were at scope end, so that no later restart acts on
// what a test scheduled.
struct PendingOperationsGuard {
    std::string saved = PendingFileOperations();
    ~PendingOperationsGuard() { SetPendingFileOperations(saved); }
};

// PendingOperationNames - the names in the data, in order (source, target, source, ...).
inline std::vector<std::string> PendingOperationNames(const std::string &data) {
    std::vector<std::string> names;
    for (size_t at = 0; at < data.size();) {
        size_t end = data.find('\0', at);
        if (end == std::string::npos) end = data.size();
        names.push_back(data.substr(at, end - at));
        at = end + 1;
    }
    // The list closes with an empty string: not a name.
    while (names.size() % 2 && !names.empty() && names.back().empty()) names.pop_back();
    return names;
}

inline std::string WithoutPrefix(std::string name, const char *prefix) {
    size_t n = strlen(prefix);
    return name.compare(0, n, prefix) == 0 ? name.substr(n) : name;
}

// PendingOperationList - the pairs in the data, up to the empty source that ends them.
inline std::vector<PendingOperationItem> PendingOperationList(const std::string &data) {
    std::vector<std::string> names = PendingOperationNames(data);
    std::vector<PendingOperationItem> list;
    for (size_t i = 0; i + 1 < names.size() && !names[i].empty(); i += 2) {
        // "!" asks to replace an existing file; "\??\" marks a name of the object manager.
        std::string target = WithoutPrefix(WithoutPrefix(names[i + 1], "!"), "\\??\\");
        list.push_back({WithoutPrefix(names[i], "\\??\\"), target});
    }
    return list;
}

// WininitRenames - the "target=source" lines of the [rename] section of a WININIT.INI text, in
// order; the target NUL (a deletion) becomes an empty target, as in the pending operations.
inline std::vector<PendingOperationItem> WininitRenames(const std::string &text) {
    std::vector<PendingOperationItem> list;
    bool inRename = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (!line.empty() && line[0] == '[') {
            inRename = lstrcmpiA(line.c_str(), "[rename]") == 0;
            continue;
        }
        size_t equals = line.find('=');
        if (!inRename || equals == std::string::npos) continue;
        std::string target = line.substr(0, equals);
        if (lstrcmpiA(target.c_str(), "NUL") == 0) target.clear();
        list.push_back({line.substr(equals + 1), target});
    }
    return list;
}

// DeletionPending - whether the operations delete path at the restart (names compared without case).
inline bool DeletionPending(const std::vector<PendingOperationItem> &list, const std::string &path) {
    for (const PendingOperationItem &item : list)
        if (item.target.empty() && lstrcmpiA(item.source.c_str(), path.c_str()) == 0) return true;
    return false;
}

inline bool DeletionPending(const std::string &data, const std::string &path) {
    return DeletionPending(PendingOperationList(data), path);
}

// PendingReplacementOf - the file that the restart puts over target; empty when none waits.
inline std::string PendingReplacementOf(const std::vector<PendingOperationItem> &list, const std::string &target) {
    for (const PendingOperationItem &item : list)
        if (lstrcmpiA(item.target.c_str(), target.c_str()) == 0) return item.source;
    return std::string();
}

inline std::string PendingReplacementOf(const std::string &data, const std::string &target) {
    return PendingReplacementOf(PendingOperationList(data), target);
}

}  // namespace pending
