// The machine listing of end-to-end tests (see machine.h).
#include "machine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driver.h"
#include "product.h"

namespace e2e {

namespace {

// Value names under this key are the paths of shared files, each holding its counter; ListShared
// turns them into "shared PATH" items.
constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// What an item holds when the scope names it but it is not there. Unmet and Present treat it as
// not being there at all, so an item going from absent to present counts as new.
constexpr char kAbsent[] = "absent";

// FNV-1a over the bytes: enough to tell two versions of a test file apart.
std::string DigestOf(const std::string &bytes) {
    // FNV-1a 64-bit: XOR each byte into the hash, then multiply, wrapping modulo 2^64. The result
    // is printed as 16 hex digits, so two files of the same size still differ in their entries
    // when their bytes differ.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The comparison ignores case, as Windows paths do, so "C:\\X\\SYSTEM.INI" matches
// "c:\\x\\system.ini".
bool NamedIn(const std::vector<std::string> &paths, const std::string &path) {
    for (const std::string &named : paths)
        if (lstrcmpiA(named.c_str(), path.c_str()) == 0) return true;
    return false;
}

// FileHolding builds the same text from given bytes, so a test's expected value can equal this
// entry exactly.
std::string FileEntry(const std::string &path) {
    std::string bytes = ReadTextFile(path);
    return std::to_string(bytes.size()) + " bytes, digest " + DigestOf(bytes);
}

// iniFiles: files listed entry by entry instead of by their digest.
void ListFolder(const std::string &folder, const std::vector<std::string> &iniFiles, Listing &out) {
    // A missing path and a plain file both give "absent", so a folder that appears later shows as
    // a change from "absent" to "".
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        out["folder " + folder] = kAbsent;
        return;
    }
    // A present folder holds nothing itself; only its appearance or disappearance is a change.
    out["folder " + folder] = "";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // Reached when the search cannot start; the folder's own item is already listed.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // Skips the entries for the folder itself and its parent, which would otherwise recurse
        // without end.
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        // Subfolders get their own "folder" items through the recursion. Files named in iniFiles
        // are left out here because ListIni lists them entry by entry, and a digest would also
        // change with every edit.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFolder(path, iniFiles, out);
        else if (!NamedIn(iniFiles, path)) out["file " + path] = FileEntry(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Returns an empty string for text made only of blanks. A trailing '\r' is also cut, so lines with
// CR LF endings compare equal to those with LF only.
std::string Trimmed(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Every section and entry as the file holds it; a line that is no entry is listed as it stands.
void ListIni(const std::string &path, Listing &out) {
    // The INI's own item is "absent" or "", so its coming and going are changes in their own
    // right.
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
            // The section keeps its brackets, so entry names read "ini PATH [Section] key",
            // matching IniEntryAt.
            section = line;
            out["ini " + path + " " + section] = "";
            continue;
        }
        size_t equals = line.find('=');
        // A line without '=' uses the whole line as its key: find gives npos and substr takes
        // everything. Its value is then "".
        std::string key = Trimmed(line.substr(0, equals));
        std::string name = "ini " + path + " " + section + " " + key;
        // A key repeated in its section (SYSTEM.INI's device= lines) is listed once per line.
        for (int n = 2; out.count(name); n++) name = "ini " + path + " " + section + " " + key + " #" + std::to_string(n);
        // Entries before the first section header have an empty section, giving names such as "ini
        // PATH  key" with two spaces.
        out[name] = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    }
}

// Any root not matched here is named "HKCR", and RegKeyAt uses the same names.
std::string RootName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return "HKCU";
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_USERS) return "HKU";
    if (root == HKEY_CURRENT_CONFIG) return "HKCC";
    return "HKCR";
}

// Strings stop at the first NUL through c_str(). Data "abc\0" of type REG_SZ gives REG_SZ "abc",
// which is why RegTextHolding appends a '\0'.
std::string ValueEntry(DWORD type, const std::string &data) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return std::string(type == REG_SZ ? "REG_SZ \"" : "REG_EXPAND_SZ \"") + data.c_str() + "\"";
    case REG_DWORD:
        // A REG_DWORD of any size other than 4 falls through to the hex form below.
        if (data.size() == 4) {
            DWORD value = 0;
            memcpy(&value, data.data(), 4);
            return "REG_DWORD " + std::to_string(value);
        }
        break;
    case REG_MULTI_SZ: {
        std::string text = "REG_MULTI_SZ";
        // Walks the NUL-separated strings and stops at the empty one that ends the list. For
        // example, "a\0bc\0\0" gives REG_MULTI_SZ "a" "bc".
        for (size_t at = 0; at < data.size() && data[at]; at += strlen(data.c_str() + at) + 1)
            text += " \"" + std::string(data.c_str() + at) + "\"";
        return text;
    }
    }
    // Every other type, and a misshapen DWORD, becomes its number and bytes. Type 3 with bytes 1
    // and 255 gives "type 3: 01 ff".
    std::string hex = "type " + std::to_string(type) + ":";
    char byte[4];
    for (unsigned char c : data) {
        snprintf(byte, sizeof byte, " %02x", c);
        hex += byte;
    }
    return hex;
}

// Every value of the key, each named prefix + its name.
void ListValues(HKEY key, const std::string &prefix, Listing &out) {
    for (DWORD index = 0;; index++) {
        // Both lengths are reset on each pass because RegEnumValueA overwrites them with the
        // lengths it returned. The loop ends at the first call that does not succeed, normally
        // ERROR_NO_MORE_ITEMS.
        char valueName[16384];
        DWORD nameLength = sizeof valueName;
        BYTE data[8192];
        DWORD size = sizeof data, type = REG_NONE;
        if (RegEnumValueA(key, index, valueName, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        // Values are named prefix plus value name; for a key, "reg HKCU\\K : " plus the value
        // name.
        out[prefix + valueName] = ValueEntry(type, std::string(reinterpret_cast<char *>(data), size));
    }
}

void ListKey(HKEY root, const std::string &key, const std::string &name, Listing &out) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        // A key the scope names that cannot be opened is listed as absent, so its creation shows
        // up as a change.
        out[name] = kAbsent;
        return;
    }
    out[name] = "";
    ListValues(handle, name + " : ", out);
    // Subkey names are gathered first and the handle is closed before recursing, so only one
    // handle is open at a time.
    std::vector<std::string> subkeys;
    char sub[256];
    for (DWORD index = 0;; index++) {
        DWORD length = sizeof sub;
        if (RegEnumKeyExA(handle, index, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(sub);
    }
    RegCloseKey(handle);
    // Each subkey is reopened from the root by its full path. For example, key "Software\\X" with
    // subkey "Y" becomes "reg HKCU\\Software\\X\\Y".
    for (const std::string &subkey : subkeys) ListKey(root, key + "\\" + subkey, name + "\\" + subkey, out);
}

// Every counter in SharedDLLs, and the scope's own listed as absent when they have none.
void ListShared(const std::vector<std::string> &named, Listing &out) {
    // Named paths are marked absent first. ListValues then overwrites those that do have a
    // counter, because SharedAt("") plus the value name equals SharedAt(path).
    for (const std::string &path : named) out[SharedAt(path)] = kAbsent;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_READ, &key) != ERROR_SUCCESS) return;  // no counters at all
    ListValues(key, SharedAt(""), out);
    RegCloseKey(key);
}

// Unknown values fall back to "start ?".
const char *StartName(DWORD start) {
    switch (start) {
    case SERVICE_BOOT_START: return "boot start";
    case SERVICE_SYSTEM_START: return "system start";
    case SERVICE_AUTO_START: return "auto start";
    case SERVICE_DEMAND_START: return "demand start";
    case SERVICE_DISABLED: return "disabled";
    }
    return "start ?";
}

// Unknown values fall back to "state ?".
const char *StateName(DWORD state) {
    switch (state) {
    case SERVICE_STOPPED: return "stopped";
    case SERVICE_START_PENDING: return "starting";
    case SERVICE_STOP_PENDING: return "stopping";
    case SERVICE_RUNNING: return "running";
    case SERVICE_CONTINUE_PENDING: return "continuing";
    case SERVICE_PAUSE_PENDING: return "pausing";
    case SERVICE_PAUSED: return "paused";
    }
    return "state ?";
}

// How the service starts and what it runs; with its state when withState.
std::string ServiceEntry(SC_HANDLE manager, const std::string &name, bool withState) {
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
    if (!service) return kAbsent;
    std::string entry;
    // The buffer is aligned for QUERY_SERVICE_CONFIGA so the cast below is valid. The strings it
    // points to lie inside the same buffer.
    alignas(QUERY_SERVICE_CONFIGA) BYTE buffer[8192];
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGA *>(buffer);
    DWORD needed = 0;
    if (QueryServiceConfigA(service, config, sizeof buffer, &needed))
        entry = std::string(StartName(config->dwStartType)) + ", " +
                (config->lpBinaryPathName ? config->lpBinaryPathName : "");
    else entry = "config error " + std::to_string(GetLastError());
    SERVICE_STATUS status{};
    if (withState) {
        // The state goes first, so a scope service's entry reads "running, demand start, PATH".
        std::string state = QueryServiceStatus(service, &status) ? StateName(status.dwCurrentState) : "state ?";
        entry = state + ", " + entry;
    }
    CloseServiceHandle(service);
    return entry;
}

// Every service of the machine by its configuration (the system's own start and stop as Wine needs
// them, so their state is no part of it), and the scope's services with their state too. A listing
// that cannot see the services fails the test: it would pass over every change of theirs.
void ListServices(const std::vector<std::string> &named, Listing &out) {
    // The rights asked for cover connecting and enumerating. OpenServiceA in ServiceEntry asks for
    // its own query rights.
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager) {
        ADD_FAILURE() << "the service manager cannot be opened: error " << GetLastError();
        return;
    }
    std::vector<BYTE> buffer(64 * 1024);
    DWORD resume = 0;
    // Each call goes on where the last stopped; a machine has a few dozen services, not thousands.
    for (int batch = 0; batch < 100; batch++) {
        DWORD needed = 0, count = 0;
        // resume carries the position between calls. ERROR_MORE_DATA means this batch is filled
        // and another call is needed; success means the last batch.
        BOOL all = EnumServicesStatusA(manager, SERVICE_TYPE_ALL, SERVICE_STATE_ALL,
                                       reinterpret_cast<ENUM_SERVICE_STATUSA *>(buffer.data()),
                                       static_cast<DWORD>(buffer.size()), &needed, &count, &resume);
        DWORD error = all ? ERROR_SUCCESS : GetLastError();
        if (!all && error != ERROR_MORE_DATA) {
            ADD_FAILURE() << "the services cannot be listed: error " << error;
            break;
        }
        auto *found = reinterpret_cast<ENUM_SERVICE_STATUSA *>(buffer.data());
        for (DWORD i = 0; i < count; i++)
            out[ServiceAt(found[i].lpServiceName)] = ServiceEntry(manager, found[i].lpServiceName, false);
        if (all) break;
    }
    // Scope services are listed again with their state, replacing the entries written above. A
    // named service that does not exist is listed as "absent".
    for (const std::string &name : named) out[ServiceAt(name)] = ServiceEntry(manager, name, true);
    CloseServiceHandle(manager);
}

// The names whose item differs from before to after, in their order.
std::vector<std::string> ChangedNames(const Listing &before, const Listing &after) {
    // Walks both sorted maps in step, like a merge. A name in only one map is a change. A name in
    // both is a change only when its value differs, so before {a:1, b:2} and after {b:3, c:4} give
    // a, b, c.
    std::vector<std::string> names;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            names.push_back((b++)->first);
        } else if (b == before.end() || a->first < b->first) {
            names.push_back((a++)->first);
        } else {
            if (a->second != b->second) names.push_back(a->first);
            ++a;
            ++b;
        }
    }
    return names;
}

// "- name: what" for an item gone, "+ name: what" for a new one, "~ name: old -> new" for a change.
std::string ChangeLine(const std::string &name, const Listing &before, const Listing &after) {
    auto b = before.find(name);
    auto a = after.find(name);
    // The name comes from ChangedNames, so at least one side has it; when after lacks it, before
    // must.
    if (a == after.end()) return "- " + name + ": " + b->second;
    if (b == before.end()) return "+ " + name + ": " + a->second;
    return "~ " + name + ": " + b->second + " -> " + a->second;
}

// The item and everything below it: files and folders under a folder, sections and entries of an
// INI file, entries of a section, values and subkeys of a key.
bool Below(const std::string &item, const std::string &root) {
    // The item must start with root; otherwise the only match is a "file" item under a "folder"
    // root, which is retried as the folder of the same path. Root "folder C:\\A" and item "file
    // C:\\A\\B.TXT" compare as "folder C:\\A\\B.TXT".
    if (item.compare(0, root.size(), root) != 0) {
        // A folder's files are "file" items: compare the paths.
        if (root.rfind("folder ", 0) != 0 || item.rfind("file ", 0) != 0) return false;
        return Below("folder " + item.substr(5), root);
    }
    // The item itself counts as below its root.
    if (item.size() == root.size()) return true;
    char next = item[root.size()];
    // After an INI path comes " [Section]", and after a section comes " key", so a space follows
    // in both cases. A longer file name such as "ini P.INI" for root "ini P" therefore does not
    // match.
    if (root.rfind("ini ", 0) == 0) return next == ' ';
    // A key's values follow " : " and its subkeys follow '\\'. "reg HKCU\\Key2" is not below "reg
    // HKCU\\Key".
    if (root.rfind("reg ", 0) == 0) return next == '\\' || item.compare(root.size(), 3, " : ") == 0;
    return next == '\\';
}

// An item listed as "absent" is not present, and neither is a name never listed.
bool Present(const Listing &listing, const std::string &name) {
    auto at = listing.find(name);
    return at != listing.end() && at->second != kAbsent;
}

// Used in messages, so a missing name reads "not listed" rather than an empty value.
std::string Held(const Listing &listing, const std::string &name) {
    auto at = listing.find(name);
    return at == listing.end() ? "not listed" : at->second;
}

// Checks one expected change, noting each item it accounts for; the reason when it did not happen.
std::string Unmet(const ExpectedChange &change, const Listing &before, const Listing &after,
                  std::vector<std::string> &accounted) {
    // Each item this change explains is added to accounted, so OnlyChanged does not report it as
    // unexpected. An expected change can fail here and still account for its items.
    const std::string &name = change.name;
    switch (change.kind) {
    case ExpectedChange::GONE:
    case ExpectedChange::GONE_TREE: {
        bool any = false;
        std::string left;
        for (const auto &item : before) {
            if (!(change.kind == ExpectedChange::GONE ? item.first == name : Below(item.first, name))) continue;
            // Items listed as absent before are skipped: they were not there to go. A gone tree
            // whose every item was absent therefore fails with "not there before".
            if (item.second == kAbsent) continue;
            any = true;
            accounted.push_back(item.first);
            // Only the first item still present is quoted in the message.
            if (Present(after, item.first) && left.empty()) left = item.first + ": " + Held(after, item.first);
        }
        if (!any) return "gone " + name + ": it was not there before";
        return left.empty() ? "" : "gone " + name + ": still there, " + left;
    }
    case ExpectedChange::NEW_TREE: {
        // The root is checked as NEW with an empty value, so it may hold anything. Every item
        // below it must then be newly present.
        std::string unmet = Unmet(New(name), before, after, accounted);
        for (const auto &item : after)
            if (item.first != name && Below(item.first, name) && item.second != kAbsent) {
                accounted.push_back(item.first);
                if (Present(before, item.first) && unmet.empty())
                    unmet = "new " + name + ": " + item.first + " was there before";
            }
        return unmet;
    }
    case ExpectedChange::NEW:
        accounted.push_back(name);
        if (Present(before, name)) return "new " + name + ": it was there before, " + Held(before, name);
        if (!Present(after, name)) return "new " + name + ": not there";
        // An empty value accepts whatever the item holds.
        if (!change.value.empty() && Held(after, name) != change.value)
            return "new " + name + ": holds " + Held(after, name) + ", expected " + change.value;
        return "";
    case ExpectedChange::CHANGED_TO:
        accounted.push_back(name);
        if (!Present(before, name)) return "changed " + name + ": it was not there before";
        if (Held(after, name) != change.value)
            return "changed " + name + ": holds " + Held(after, name) + ", expected " + change.value;
        // Also fails when the value is right but was already right before: an unchanged item is
        // not a change.
        if (Held(before, name) == change.value) return "changed " + name + ": it held " + change.value + " before";
        return "";
    }
    return "unknown kind of change";
}

}  // namespace

// Drops the last character of Dir(), giving a folder without a trailing separator, the form
// MachineScope.folders takes.
std::string SandboxFolder(const Sandbox &box) { return box.Dir().substr(0, box.Dir().size() - 1); }
std::string FileAt(const std::string &path) { return "file " + path; }
std::string FolderAt(const std::string &path) { return "folder " + path; }
std::string IniAt(const std::string &path) { return "ini " + path; }
std::string IniEntryAt(const std::string &path, const std::string &section, const std::string &key) {
    return "ini " + path + " [" + section + "] " + key;
}
std::string RegKeyAt(HKEY root, const std::string &key) { return "reg " + RootName(root) + "\\" + key; }
std::string RegValueAt(HKEY root, const std::string &key, const std::string &name) {
    return RegKeyAt(root, key) + " : " + name;
}
std::string SharedAt(const std::string &path) { return "shared " + path; }
std::string ServiceAt(const std::string &name) { return "service " + name; }

std::string FileHolding(const std::string &bytes) {
    return std::to_string(bytes.size()) + " bytes, digest " + DigestOf(bytes);
}
// RegEnumValueA returns the string's terminating NUL, so the terminator is added here to match
// what ValueEntry sees in a listing.
std::string RegTextHolding(const std::string &text) { return ValueEntry(REG_SZ, text + '\0'); }
std::string RegDwordHolding(DWORD value) {
    // The DWORD's own bytes are passed, so the text matches a listed REG_DWORD exactly.
    return ValueEntry(REG_DWORD, std::string(reinterpret_cast<const char *>(&value), sizeof value));
}

ExpectedChange Gone(const std::string &name) { return {ExpectedChange::GONE, name, ""}; }
ExpectedChange GoneTree(const std::string &name) { return {ExpectedChange::GONE_TREE, name, ""}; }
ExpectedChange New(const std::string &name, const std::string &value) { return {ExpectedChange::NEW, name, value}; }
ExpectedChange NewTree(const std::string &name) { return {ExpectedChange::NEW_TREE, name, ""}; }
ExpectedChange ChangedTo(const std::string &name, const std::string &value) {
    return {ExpectedChange::CHANGED_TO, name, value};
}

Listing ListMachine(const MachineScope &scope) {
    Listing out;
    const std::string windows = WindowsDirectory();
    // A copy, so the scope is untouched. Adding SYSTEM.INI and WININIT.INI here both lists them by
    // entry and keeps them out of any folder's digests.
    std::vector<std::string> iniFiles = scope.iniFiles;
    iniFiles.push_back(windows + "SYSTEM.INI");
    iniFiles.push_back(windows + "WININIT.INI");
    for (const std::string &folder : scope.folders) ListFolder(folder, iniFiles, out);
    // Runs after the folders, so a file also inside a scope folder is written again with the same
    // entry.
    for (const std::string &file : scope.files) out[FileAt(file)] = PathExists(file) ? FileEntry(file) : kAbsent;
    for (const std::string &ini : iniFiles) ListIni(ini, out);
    for (const auto &key : scope.regKeys) ListKey(key.first, key.second, RegKeyAt(key.first, key.second), out);
    ListShared(scope.sharedFiles, out);
    ListServices(scope.services, out);
    return out;
}

// Each name from ChangedNames becomes one line, in the order of the names.
std::vector<std::string> Changes(const Listing &before, const Listing &after) {
    std::vector<std::string> changes;
    for (const std::string &name : ChangedNames(before, after)) changes.push_back(ChangeLine(name, before, after));
    return changes;
}

::testing::AssertionResult OnlyChanged(const Listing &before, const Listing &after,
                                       const std::vector<ExpectedChange> &expected) {
    // Failures come in two groups: first the expected changes that did not happen, in the order
    // given, then the unexpected changes, in name order.
    std::vector<std::string> accounted, failures;
    for (const ExpectedChange &change : expected) {
        std::string unmet = Unmet(change, before, after, accounted);
        if (!unmet.empty()) failures.push_back("expected, did not happen: " + unmet);
    }
    // A changed item counts as unexpected only if no expected change accounted for it. An
    // accounted item that did not change fails only through its own Unmet.
    for (const std::string &name : ChangedNames(before, after))
        if (std::find(accounted.begin(), accounted.end(), name) == accounted.end())
            failures.push_back("unexpected change: " + ChangeLine(name, before, after));
    if (failures.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    // Each failure goes on its own indented line, after gtest's own message.
    for (const std::string &failure : failures) result << "\n  " << failure;
    return result;
}

}  // namespace e2e
