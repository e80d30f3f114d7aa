// The machine listing of end-to-end tests (see machine.h).
#include "machine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driver.h"
#include "product.h"

namespace e2e {

namespace {

constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char kAbsent[] = "absent";

// FNV-1a over the bytes: enough to tell two versions of a test file apart.
std::string DigestOf(const std::string &bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string FileEntry(const std::string &path) {
    std::string bytes = ReadTextFile(path);
    return std::to_string(bytes.size()) + " bytes, digest " + DigestOf(bytes);
}

void ListFolder(const std::string &folder, Listing &out) {
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        out["folder " + folder] = kAbsent;
        return;
    }
    out["folder " + folder] = "";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFolder(path, out);
        else out["file " + path] = FileEntry(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string Trimmed(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Every section and entry as the file holds it; a line that is no entry is listed as it stands.
void ListIni(const std::string &path, Listing &out) {
    if (!PathExists(path)) {
        out["ini " + path] = kAbsent;
        return;
    }
    out["ini " + path] = "";
    std::string section;
    for (const std::string &raw : Lines(ReadTextFile(path), true)) {
        std::string line = Trimmed(raw);
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line;
            out["ini " + path + " " + section] = "";
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) out["ini " + path + " " + section + " " + line] = "";
        else out["ini " + path + " " + section + " " + Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    }
}

std::string RootName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return "HKCU";
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_USERS) return "HKU";
    if (root == HKEY_CURRENT_CONFIG) return "HKCC";
    return "HKCR";
}

std::string ValueEntry(DWORD type, const std::string &data) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return std::string(type == REG_SZ ? "REG_SZ \"" : "REG_EXPAND_SZ \"") + data.c_str() + "\"";
    case REG_DWORD:
        if (data.size() == 4) {
            DWORD value = 0;
            memcpy(&value, data.data(), 4);
            return "REG_DWORD " + std::to_string(value);
        }
        break;
    case REG_MULTI_SZ: {
        std::string text = "REG_MULTI_SZ";
        for (size_t at = 0; at < data.size() && data[at]; at += strlen(data.c_str() + at) + 1)
            text += " \"" + std::string(data.c_str() + at) + "\"";
        return text;
    }
    }
    std::string hex = "type " + std::to_string(type) + ":";
    char byte[4];
    for (unsigned char c : data) {
        snprintf(byte, sizeof byte, " %02x", c);
        hex += byte;
    }
    return hex;
}

void ListValues(HKEY key, const std::string &name, Listing &out) {
    for (DWORD index = 0;; index++) {
        char valueName[16384];
        DWORD nameLength = sizeof valueName;
        BYTE data[8192];
        DWORD size = sizeof data, type = REG_NONE;
        if (RegEnumValueA(key, index, valueName, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        out[name + " : " + valueName] = ValueEntry(type, std::string(reinterpret_cast<char *>(data), size));
    }
}

void ListKey(HKEY root, const std::string &key, const std::string &name, Listing &out) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        out[name] = kAbsent;
        return;
    }
    out[name] = "";
    ListValues(handle, name, out);
    std::vector<std::string> subkeys;
    char sub[256];
    for (DWORD index = 0;; index++) {
        DWORD length = sizeof sub;
        if (RegEnumKeyExA(handle, index, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(sub);
    }
    RegCloseKey(handle);
    for (const std::string &subkey : subkeys) ListKey(root, key + "\\" + subkey, name + "\\" + subkey, out);
}

void ListShared(const std::string &path, Listing &out) {
    DWORD type = REG_NONE;
    std::string data = RegData(HKEY_LOCAL_MACHINE, kSharedDlls, path, &type);
    out["shared " + path] = type == REG_NONE ? kAbsent : ValueEntry(type, data);
}

}  // namespace

Listing ListMachine(const MachineScope &scope) {
    Listing out;
    for (const std::string &folder : scope.folders) ListFolder(folder, out);
    for (const std::string &ini : scope.iniFiles) ListIni(ini, out);
    for (const auto &key : scope.regKeys) ListKey(key.first, key.second, "reg " + RootName(key.first) + "\\" + key.second, out);
    for (const std::string &path : scope.sharedFiles) ListShared(path, out);
    return out;
}

std::vector<std::string> Changes(const Listing &before, const Listing &after) {
    std::vector<std::string> changes;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            changes.push_back("- " + b->first + ": " + b->second);
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            changes.push_back("+ " + a->first + ": " + a->second);
            ++a;
        } else {
            if (a->second != b->second) changes.push_back("~ " + a->first + ": " + b->second + " -> " + a->second);
            ++a;
            ++b;
        }
    }
    return changes;
}

}  // namespace e2e
