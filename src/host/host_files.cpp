// Files of the host layer: Windows paths over a Linux folder that holds the drives (C:\ is
// <root>/C/), names matched without regard to case, as the Windows file system matches them, and
// short 8.3 aliases made up for the names that do not fit 8.3.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host.h"
#include "base/text.h"

namespace {

std::string hostRoot;                    // empty until a test sets one
std::string currentDirectory = "C:\\";  // a Windows path ending with a backslash

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsShortNameChar(char c) {
    return static_cast<unsigned char>(c) > ' ' && !strchr("\"*+,/:;<=>?[\\]|.", c);
}

// Whether a name already fits 8.3, and so has no short alias.
bool FitsShortName(const std::string &name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::string::npos && ext.empty())) return false;
    for (char c : base + ext) {
        if (!IsShortNameChar(c)) return false;
    }
    return true;
}

// The first six usable characters of the name before its last dot, upper case; ext receives the
// first three usable characters after it.
std::string ShortStem(const std::string &name, std::string &ext) {
    size_t dot = name.rfind('.');
    std::string stem;
    ext.clear();
    for (size_t i = 0; i < name.size(); i++) {
        char c = name[i];
        if (!IsShortNameChar(c)) continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (dot == std::string::npos || i < dot) {
            if (stem.size() < 6) stem += c;
        } else if (ext.size() < 3) {
            ext += c;
        }
    }
    return stem.empty() ? "_" : stem;
}

// What the host remembers of the file system while a fuzz target asks it to (HostRememberLookups):
// folder listings and the results of stat and lstat, by Linux path.
struct Remembered {
    bool on = false;
    std::unordered_map<std::string, std::vector<std::string>> listings;
    std::unordered_map<std::string, std::pair<int, struct stat>> stats;   // stat: result and data
    std::unordered_map<std::string, std::pair<int, struct stat>> lstats;  // lstat: result and data
    // Whole answers by the text of an absolute Windows path, so that a repeated question costs no
    // allocation; the texts are owned by the list.
    std::list<std::string> texts;
    std::unordered_map<std::string_view, DWORD> attributes;
    std::unordered_map<std::string_view, std::vector<WIN32_FIND_DATAA>> searches;
} remembered;

// Remembered entries of all kinds at most: every new input of a fuzz target brings new paths, and
// a run of hours must not grow without end. Past the bound everything is forgotten at once.
constexpr size_t kRememberedLimit = 200000;

void KeepWithinLimit() {
    size_t kept = remembered.listings.size() + remembered.stats.size() + remembered.lstats.size() +
                  remembered.attributes.size() + remembered.searches.size();
    if (kept >= kRememberedLimit) HostForgetLookups();
}

// Whether answers for path may be remembered by its text: remembering is on and the text does not
// depend on the current directory.
bool Rememberable(LPCSTR path) { return remembered.on && path && path[0] && path[1] == ':' && IsSeparator(path[2]); }

std::string_view RememberText(LPCSTR path) {
    KeepWithinLimit();
    return remembered.texts.emplace_back(path);
}

int StatOf(const std::string &path, struct stat &info, bool link) {
    if (!remembered.on) return link ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
    auto &table = link ? remembered.lstats : remembered.stats;
    auto known = table.find(path);
    if (known == table.end()) {
        KeepWithinLimit();
        std::pair<int, struct stat> result{};
        result.first = link ? lstat(path.c_str(), &result.second) : stat(path.c_str(), &result.second);
        known = table.emplace(path, result).first;
    }
    info = known->second.second;
    return known->second.first;
}

// The entries of a folder in sorted order, without "." and "..".
std::vector<std::string> ListEntries(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent *entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> &Entries(const std::string &folder) {
    static std::vector<std::string> listed;
    if (!remembered.on) return listed = ListEntries(folder);
    auto known = remembered.listings.find(folder);
    if (known == remembered.listings.end()) {
        KeepWithinLimit();
        known = remembered.listings.emplace(folder, ListEntries(folder)).first;
    }
    return known->second;
}

// The short alias the host makes up for names[index] when it does not fit 8.3: stem, "~n" and the
// extension, n counting the earlier long names of the folder with the same stem and extension.
std::string ShortAlias(const std::vector<std::string> &names, size_t index) {
    if (FitsShortName(names[index])) return "";
    std::string ext, otherExt;
    std::string stem = ShortStem(names[index], ext);
    int n = 1;
    for (size_t i = 0; i < index; i++) {
        if (!FitsShortName(names[i]) && ShortStem(names[i], otherExt) == stem && otherExt == ext) n++;
    }
    return stem + "~" + std::to_string(n) + (ext.empty() ? "" : "." + ext);
}

// The entry of folder whose name equals name without regard to case, or whose short alias it is;
// name itself when there is none.
std::string StoredName(const std::string &folder, const std::string &name) {
    struct stat info;
    if (StatOf(folder + "/" + name, info, true) == 0) return name;  // the common case, without a scan
    const std::vector<std::string> &names = Entries(folder);
    for (const std::string &entry : names) {
        if (lstrcmpiA(entry.c_str(), name.c_str()) == 0) return entry;
    }
    if (name.find('~') == std::string::npos) return name;
    for (size_t i = 0; i < names.size(); i++) {
        if (lstrcmpiA(ShortAlias(names, i).c_str(), name.c_str()) == 0) return names[i];
    }
    return name;
}

bool HasWildcard(const std::string &part);

// The absolute Windows form of path ("X:\a\b"), resolving "." and "..".
bool AbsoluteWindowsPath(LPCSTR path, std::string &drive, std::vector<std::string> &parts) {
    std::string full;
    if (path[0] && path[1] == ':') {
        full = path;
    } else if (IsSeparator(path[0])) {
        full = currentDirectory.substr(0, 2) + path;
    } else {
        full = currentDirectory + path;
    }
    char letter = full[0];
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return false;
    drive.assign(1, static_cast<char>(letter & ~0x20));
    parts.clear();
    size_t i = 2;
    while (i < full.size()) {
        while (i < full.size() && IsSeparator(full[i])) i++;
        size_t end = i;
        while (end < full.size() && !IsSeparator(full[end])) end++;
        std::string part = full.substr(i, end - i);
        // Windows drops the blanks and dots at the end of a name ("A.DLL " is "A.DLL").
        if (part != "." && part != ".." && !HasWildcard(part)) {
            while (!part.empty() && (part.back() == ' ' || part.back() == '.')) part.pop_back();
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end;
    }
    return true;
}

bool MapPath(LPCSTR path, std::string &mapped) {
    std::string drive;
    std::vector<std::string> parts;
    if (hostRoot.empty() || !path || !AbsoluteWindowsPath(path, drive, parts)) return false;
    mapped = hostRoot + "/" + drive;
    for (const std::string &part : parts) mapped += "/" + StoredName(mapped, part);
    return true;
}

bool SameCharNoCase(char a, char b) {
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, &a, 1, &b, 1) == CSTR_EQUAL;
}

// Whether name matches pattern ('*' any run, '?' one character), without regard to case. Greedy
// with one resume point: on a mismatch only the last '*' takes one more character, so the time
// stays proportional to the lengths' product however many '*' the pattern holds.
bool Matches(const char *pattern, const char *name) {
    const char *starPattern = nullptr;  // just after the last '*' seen
    const char *starName = nullptr;     // where that '*' stopped taking characters
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern && (*pattern == '?' || SameCharNoCase(*pattern, *name))) {
            pattern++;
            name++;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == '\0';
}

bool HasWildcard(const std::string &part) { return part.find_first_of("*?") != std::string::npos; }

DWORD AttributesOf(const struct stat &info) {
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

struct Search {
    std::vector<WIN32_FIND_DATAA> found;
    size_t next = 0;
};

}  // namespace

void HostRememberLookups(bool on) {
    HostForgetLookups();
    remembered.on = on;
}

void HostForgetLookups() {
    remembered.listings.clear();
    remembered.stats.clear();
    remembered.lstats.clear();
    remembered.attributes.clear();
    remembered.searches.clear();
    remembered.texts.clear();
}

void HostSetRoot(const char *dir) {
    HostForgetLookups();
    hostRoot = dir ? dir : "";
    while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
    currentDirectory = "C:\\";
}

bool HostMapPath(LPCSTR path, char *hostPath, size_t size) {
    std::string mapped;
    return MapPath(path, mapped) && CopyText(hostPath, size, mapped);
}

static DWORD AttributesOfPath(LPCSTR path) {
    std::string mapped;
    struct stat info;
    if (!MapPath(path, mapped) || StatOf(mapped, info, false) != 0) return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(info);
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (!Rememberable(path)) return AttributesOfPath(path);
    auto known = remembered.attributes.find(path);
    if (known != remembered.attributes.end()) return known->second;
    // The answer first: finding it may forget everything, the text that would key it included.
    DWORD attributes = AttributesOfPath(path);
    remembered.attributes.emplace(RememberText(path), attributes);
    return attributes;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string current = currentDirectory;
    if (current.size() > 3) current.pop_back();  // like the system: no trailing backslash but at a root
    if (current.size() + 1 > size) return static_cast<DWORD>(current.size() + 1);
    memcpy(buffer, current.c_str(), current.size() + 1);
    return static_cast<DWORD>(current.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    std::string drive;
    std::vector<std::string> parts;
    if (!path || !AbsoluteWindowsPath(path, drive, parts)) return FALSE;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    currentDirectory = drive + ":\\";
    for (const std::string &part : parts) currentDirectory += part + "\\";
    return TRUE;
}

// The entries that pattern finds, in the order of the folder's sorted listing.
static std::vector<WIN32_FIND_DATAA> FindAll(LPCSTR pattern) {
    std::vector<WIN32_FIND_DATAA> all;
    std::string drive;
    std::vector<std::string> parts;
    if (!pattern || hostRoot.empty() || !AbsoluteWindowsPath(pattern, drive, parts) || parts.empty()) return all;
    // As on Windows: a pattern ending in a backslash names no entry, and wildcards act only in the
    // last component (a directory part holding one is an invalid name, refused without a search).
    if (IsSeparator(pattern[strlen(pattern) - 1])) return all;
    if (std::any_of(parts.begin(), parts.end() - 1, HasWildcard)) return all;
    std::string namePattern = parts.back();
    std::string folder = hostRoot + "/" + drive;
    for (size_t i = 0; i + 1 < parts.size(); i++) folder += "/" + StoredName(folder, parts[i]);
    // One existing 8.3 name needs neither the listing nor the aliases of the others.
    std::vector<std::string> names;
    struct stat exact;
    if (namePattern.find_first_of("*?") == std::string::npos && FitsShortName(namePattern) &&
        StatOf(folder + "/" + namePattern, exact, true) == 0) {
        names.push_back(namePattern);
    } else {
        names = Entries(folder);
    }
    // As on Windows, "*.*" also matches names without a dot.
    if (namePattern == "*.*") namePattern = "*";
    // Every alias holds a '~', so a plain name without one matches long names only; the aliases
    // (each a pass over the folder) are then made only for the entries found.
    bool aliasMayMatch = namePattern.find_first_of("*?~") != std::string::npos;
    for (size_t i = 0; i < names.size(); i++) {
        struct stat info;
        bool matched = Matches(namePattern.c_str(), names[i].c_str());
        if (!matched && !aliasMayMatch) continue;
        std::string alias = ShortAlias(names, i);
        if (!matched && (alias.empty() || !Matches(namePattern.c_str(), alias.c_str()))) continue;
        if (StatOf(folder + "/" + names[i], info, false) != 0) continue;
        WIN32_FIND_DATAA data = {};
        data.dwFileAttributes = AttributesOf(info);
        data.nFileSizeLow = static_cast<DWORD>(info.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(info.st_size) >> 32);
        CopyText(data.cFileName, names[i]);
        CopyText(data.cAlternateFileName, alias);
        all.push_back(data);
    }
    return all;
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA *found) {
    Search *search = new Search;
    if (!Rememberable(pattern)) {
        search->found = FindAll(pattern);
    } else {
        auto known = remembered.searches.find(pattern);
        if (known != remembered.searches.end()) {
            search->found = known->second;
        } else {
            // The answer first: finding it may forget everything, the text that would key it included.
            search->found = FindAll(pattern);
            remembered.searches.emplace(RememberText(pattern), search->found);
        }
    }
    if (search->found.empty()) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    *found = search->found[search->next++];
    return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA *found) {
    Search *search = static_cast<Search *>(handle);
    if (!search || handle == INVALID_HANDLE_VALUE || search->next >= search->found.size()) return FALSE;
    *found = search->found[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
    delete static_cast<Search *>(handle);
    return TRUE;
}
