// The pure part of the shared places: resolving a path's spelling, and the decisions over folders,
// file names and registry keys.
#include "base/places.h"

#include <cstring>

#include "base/text.h"

namespace {

// A part of text (from, at most count characters), without the bounds check of substr, whose
// exception code the program does not link.
std::string_view Slice(std::string_view text, size_t from, size_t count = std::string_view::npos) {
    if (from > text.size()) from = text.size();
    size_t rest = text.size() - from;
    return std::string_view(text.data() + from, count < rest ? count : rest);
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The next component of text from position at on (empty components are skipped); false at the end.
bool NextComponent(std::string_view text, size_t &at, std::string_view &component) {
    while (at < text.size() && IsSlash(text[at])) at++;
    if (at >= text.size()) return false;
    size_t end = at;
    while (end < text.size() && !IsSlash(text[end])) end++;
    component = Slice(text, at, end - at);
    at = end;
    return true;
}

// A component as the system reads it: without the dots and blanks at its end (".." stays).
std::string_view TrimmedName(std::string_view name) {
    if (name == "..") return name;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

// A UNC root from the text after its two leading backslashes: "host\share" written plainly into
// root, or the drive of an administrative share ("host\C$" is drive C: of that machine, so its
// root is a root); rest is what follows the share. False without a server and a share.
bool SplitUncRoot(std::string_view path, char (&root)[TEXT_SIZE], std::string_view &rest) {
    size_t at = 0;
    std::string_view server, share;
    if (!NextComponent(path, at, server) || !NextComponent(path, at, share)) return false;
    share = TrimmedName(share);
    if (server == "." || server == ".." || server == "?" || share.empty() || share == "..") return false;
    rest = Slice(path, at);
    if (share.size() == 2 && IsLetter(share[0]) && share[1] == '$') {
        CopyText(root, Slice(share, 0, 1));
        return AppendText(root, ":\\");
    }
    return CopyText(root, "\\\\") && AppendText(root, server) && AppendText(root, "\\") && AppendText(root, share);
}

bool IsDriveRooted(std::string_view path) {
    return path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsSlash(path[2]);
}

// The root of path written plainly into root, and the rest after it; false when the path names no
// place. "\\?\" names a drive or UNC path without the system's rewriting; "\\.\" is a device.
bool SplitRoot(std::string_view path, char (&root)[TEXT_SIZE], std::string_view &rest) {
    bool verbatim = path.size() >= 4 && IsSlash(path[0]) && IsSlash(path[1]) && path[2] == '?' && IsSlash(path[3]);
    if (verbatim) {
        path.remove_prefix(4);
        if (path.size() >= 4 && EqualsNoCase(Slice(path, 0, 3), "UNC") && IsSlash(path[3]))
            return SplitUncRoot(Slice(path, 4), root, rest);
        if (!IsDriveRooted(path)) return false;
    }
    if (IsDriveRooted(path)) {
        CopyText(root, Slice(path, 0, 2));
        AppendText(root, "\\");
        rest = Slice(path, 3);
        return true;
    }
    if (path.size() < 2 || !IsSlash(path[0]) || !IsSlash(path[1])) return false;  // relative
    return SplitUncRoot(Slice(path, 2), root, rest);
}

}  // namespace

bool ResolvePathText(std::string_view path, char (&resolved)[TEXT_SIZE]) {
    char root[TEXT_SIZE];
    std::string_view rest;
    if (!SplitRoot(path, root, rest)) return false;
    // The components kept so far, as ends in the rest: ".." drops the last one.
    std::string_view kept[TEXT_SIZE / 2];
    size_t count = 0;
    size_t at = 0;
    std::string_view component;
    while (NextComponent(rest, at, component)) {
        component = TrimmedName(component);
        if (component.empty()) continue;  // "." and names of dots and blanks only name the same folder
        if (component == "..") {
            if (count) count--;  // above the root is the root
            continue;
        }
        if (count == sizeof kept / sizeof kept[0]) return false;
        kept[count++] = component;
    }
    if (!CopyText(resolved, root)) return false;
    bool needsSlash = root[strlen(root) - 1] != '\\';
    for (size_t i = 0; i < count; i++) {
        if (needsSlash && !AppendText(resolved, "\\")) return false;
        if (!AppendText(resolved, kept[i])) return false;
        needsSlash = true;
    }
    return true;
}

bool IsDeviceNamespacePath(std::string_view path) {
    if (path.size() < 4 || !IsSlash(path[0]) || !IsSlash(path[1]) || !IsSlash(path[3])) return false;
    if (path[2] == '.') return true;
    if (path[2] != '?') return false;
    char resolved[TEXT_SIZE];
    return !ResolvePathText(path, resolved);
}

bool IsRootPlace(std::string_view resolved) {
    if (resolved.size() == 3 && resolved[1] == ':') return true;
    if (resolved.size() < 2 || resolved[0] != '\\' || resolved[1] != '\\') return false;
    size_t server = resolved.find('\\', 2);
    return server == std::string_view::npos || resolved.find('\\', server + 1) == std::string_view::npos;
}

bool AddSharedPlace(SharedPlaceList &list, const char *form, bool withChildren) {
    if (!form[0]) return false;
    for (int32_t i = 0; i < list.count; i++) {
        if (!EqualsNoCase(list.places[i].path, form)) continue;
        list.places[i].withChildren |= withChildren;  // the shell and the registry often name the same folder
        return true;
    }
    if (list.count >= SHARED_PLACE_CAPACITY || !CopyText(list.places[list.count].path, form)) {
        list.overflowed = true;  // a place left out would be removable: refuse every folder instead
        return false;
    }
    list.places[list.count++].withChildren = withChildren;
    return true;
}

// Whether inner lies directly or deeper inside outer (both comparable forms).
static bool IsInside(std::string_view inner, std::string_view outer) {
    if (!outer.empty() && outer.back() == '\\') outer.remove_suffix(1);  // a drive root's own backslash
    return inner.size() > outer.size() + 1 && inner[outer.size()] == '\\' && StartsWithNoCase(inner, outer);
}

bool IsSharedPlaceIn(const char *form, const SharedPlaceList &list) {
    std::string_view folder(form);
    if (list.overflowed || IsRootPlace(folder)) return true;
    for (int32_t i = 0; i < list.count; i++) {
        std::string_view place(list.places[i].path);
        if (EqualsNoCase(folder, place) || IsInside(place, folder)) return true;
        if (list.places[i].withChildren && IsInside(folder, place) &&
            folder.find('\\', place.size() + 1) == std::string_view::npos)
            return true;
    }
    return false;
}

bool ParentPlace(const char *form, char (&parent)[TEXT_SIZE]) {
    std::string_view folder(form);
    size_t slash = folder.rfind('\\');
    if (IsRootPlace(folder) || slash == std::string_view::npos || slash == 0) return false;
    if (slash == 2 && folder[1] == ':') slash++;  // a drive root keeps its backslash
    return CopyText(parent, Slice(folder, 0, slash));
}

bool SameIdentity(const FolderIdentity &a, const FolderIdentity &b) {
    return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

bool AddSharedIdentity(SharedIdentityList &list, const FolderIdentity &identity, bool withChildren) {
    for (int32_t i = 0; i < list.count; i++) {
        if (!SameIdentity(list.items[i].identity, identity)) continue;
        list.items[i].withChildren |= withChildren;  // places share their ancestors
        return true;
    }
    if (list.count >= SHARED_IDENTITY_CAPACITY) {
        list.overflowed = true;  // an identity left out would be removable: refuse every folder instead
        return false;
    }
    list.items[list.count++] = SharedIdentity{identity, withChildren};
    return true;
}

static bool SameIndex(const FolderIdentity &a, const FolderIdentity &b) {
    return a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

bool MayBeSharedIdentityIn(const FolderIdentity &folder, const FolderIdentity *parent, const SharedIdentityList &list) {
    if (list.overflowed) return true;
    for (int32_t i = 0; i < list.count; i++) {
        const SharedIdentity &shared = list.items[i];
        if (SameIndex(shared.identity, folder)) return true;
        if (shared.withChildren && parent && SameIndex(shared.identity, *parent)) return true;
    }
    return false;
}

bool IsSharedIdentityIn(const FolderIdentity &folder, const FolderIdentity *parent, const SharedIdentityList &list) {
    if (list.overflowed) return true;
    for (int32_t i = 0; i < list.count; i++) {
        const SharedIdentity &shared = list.items[i];
        if (SameIdentity(shared.identity, folder)) return true;
        if (shared.withChildren && parent && SameIdentity(shared.identity, *parent)) return true;
    }
    return false;
}

bool IsDeviceFileName(std::string_view path) {
    size_t slash = path.find_last_of("\\/:");
    std::string_view name = slash == std::string_view::npos ? path : Slice(path, slash + 1);
    name = Slice(name, 0, name.find('.'));  // "NUL.TXT" is the device too
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (std::string_view device : kDevices)
        if (EqualsNoCase(name, device)) return true;
    bool numbered = name.size() == 4 && name[3] >= '1' && name[3] <= '9';
    return numbered && (EqualsNoCase(Slice(name, 0, 3), "COM") || EqualsNoCase(Slice(name, 0, 3), "LPT"));
}

// Registry keys -----------------------------------------------------------------------------------

namespace {

enum : int32_t { ROOT_CLASSES_ROOT = 0, ROOT_HKEY_USERS = 3 };

// The keys every program shares, in the plain form of PlainKey: below the root of the machine or
// of a user, the classes root as "Software\Classes".
constexpr std::string_view kSharedKeys[] = {
    "Software",
    "System",
    "Software\\Microsoft",
    "Software\\Classes",
    "Software\\Policies",
    "Software\\Policies\\Microsoft",
    "Software\\Policies\\Microsoft\\Windows",
    "Software\\Microsoft\\Windows",
    "Software\\Microsoft\\Windows\\CurrentVersion",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Setup",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
    "Software\\Microsoft\\Windows NT",
    "Software\\Microsoft\\Windows NT\\CurrentVersion",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options",
    "Software\\Microsoft\\Active Setup",
    "Software\\Microsoft\\Active Setup\\Installed Components",
    "Software\\Microsoft\\Internet Explorer",
    "Software\\Microsoft\\Cryptography",
    "Software\\Microsoft\\SystemCertificates",
    "System\\CurrentControlSet",
    "System\\CurrentControlSet\\Services",
    "System\\CurrentControlSet\\Control",
    "System\\CurrentControlSet\\Control\\Session Manager",
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
    "System\\CurrentControlSet\\Control\\Class",
    "System\\CurrentControlSet\\Control\\Print",
    "System\\CurrentControlSet\\Enum",
    "System\\Select",
    "System\\Setup",
    "System\\MountedDevices",
    // The classes every program's files, folders and components are opened and found by.
    "Software\\Classes\\CLSID",
    "Software\\Classes\\Interface",
    "Software\\Classes\\TypeLib",
    "Software\\Classes\\AppID",
    "Software\\Classes\\Component Categories",
    "Software\\Classes\\MIME",
    "Software\\Classes\\MIME\\Database",
    "Software\\Classes\\MIME\\Database\\Content Type",
    "Software\\Classes\\PROTOCOLS",
    "Software\\Classes\\PROTOCOLS\\Handler",
    "Software\\Classes\\PROTOCOLS\\Filter",
    "Software\\Classes\\Applications",
    "Software\\Classes\\SystemFileAssociations",
    "Software\\Classes\\*",
    "Software\\Classes\\*\\shell",
    "Software\\Classes\\*\\shellex",
    "Software\\Classes\\*\\shellex\\ContextMenuHandlers",
    "Software\\Classes\\AllFilesystemObjects",
    "Software\\Classes\\AllFilesystemObjects\\shellex",
    "Software\\Classes\\Folder",
    "Software\\Classes\\Folder\\shell",
    "Software\\Classes\\Folder\\shellex",
    "Software\\Classes\\Directory",
    "Software\\Classes\\Directory\\shell",
    "Software\\Classes\\Directory\\shellex",
    "Software\\Classes\\Directory\\Background",
    "Software\\Classes\\Directory\\Background\\shell",
    "Software\\Classes\\Directory\\Background\\shellex",
    "Software\\Classes\\Drive",
    "Software\\Classes\\Drive\\shell",
    "Software\\Classes\\Drive\\shellex",
    "Software\\Classes\\exefile",
    "Software\\Classes\\exefile\\shell",
    "Software\\Classes\\exefile\\shell\\open",
    "Software\\Classes\\exefile\\shell\\open\\command",
    "Software\\Classes\\exefile\\shellex",
    "Software\\Classes\\batfile",
    "Software\\Classes\\batfile\\shell",
    "Software\\Classes\\cmdfile",
    "Software\\Classes\\cmdfile\\shell",
    "Software\\Classes\\comfile",
    "Software\\Classes\\comfile\\shell",
    "Software\\Classes\\dllfile",
    "Software\\Classes\\lnkfile",
    "Software\\Classes\\lnkfile\\shellex",
    "Software\\Classes\\piffile",
    "Software\\Classes\\txtfile",
    "Software\\Classes\\txtfile\\shell",
    "Software\\Classes\\inifile",
    "Software\\Classes\\regfile",
    "Software\\Classes\\htmlfile",
    "Software\\Classes\\http",
    "Software\\Classes\\https",
    "Software\\Classes\\mailto",
};

constexpr std::string_view kClasses[] = {"Software", "Classes"};
enum : size_t { MOST_COMPONENTS = 64 };

// The components of a key, as many as fit.
struct KeyComponents {
    std::string_view at[MOST_COMPONENTS];
    size_t count;
    bool Insert(size_t index, std::string_view component) {
        if (count == MOST_COMPONENTS) return false;
        for (size_t i = count; i > index; i--) at[i] = at[i - 1];
        at[index] = component;
        count++;
        return true;
    }
    void Remove(size_t index) {
        for (size_t i = index + 1; i < count; i++) at[i - 1] = at[i];
        count--;
    }
    bool Is(size_t index, std::string_view name) const { return index < count && EqualsNoCase(at[index], name); }
};

// Whether component is a numbered control set ("ControlSet001"): the current one under another name.
bool IsNumberedControlSet(std::string_view component) {
    if (component.size() != 13 || !EqualsNoCase(Slice(component, 0, 10), "ControlSet")) return false;
    for (char c : Slice(component, 10))
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether a user's key under HKEY_USERS is that user's classes ("S-1-5-21-..._Classes").
bool IsUsersClasses(std::string_view component) {
    return component.size() > 8 && EqualsNoCase(Slice(component, component.size() - 8), "_Classes");
}

// The key in the one spelling that all its names share, into plain: components joined by single
// backslashes; the classes root (HKEY_CLASSES_ROOT, a user's "..._Classes" key) as
// "Software\Classes", as the machine and each user have it; under HKEY_USERS the user's component
// left out; "Wow6432Node" after "Software" or the classes left out, as the keys below it are the
// same shared keys for 32-bit programs; a numbered control set as "CurrentControlSet". classes
// tells whether the key lies in the classes. Returns the number of components (0 when the key is
// too long to judge, which counts as the whole root).
size_t PlainKey(int32_t rootCode, std::string_view key, char (&plain)[TEXT_SIZE * 2], bool &classes) {
    plain[0] = '\0';
    classes = false;
    KeyComponents parts = {};
    size_t at = 0;
    std::string_view component;
    while (NextComponent(key, at, component))
        if (!parts.Insert(parts.count, component)) return 0;
    if (rootCode == ROOT_HKEY_USERS && parts.count) {
        bool usersClasses = IsUsersClasses(parts.at[0]);
        parts.Remove(0);
        if (usersClasses && (!parts.Insert(0, kClasses[1]) || !parts.Insert(0, kClasses[0]))) return 0;
    }
    if (rootCode == ROOT_CLASSES_ROOT && (!parts.Insert(0, kClasses[1]) || !parts.Insert(0, kClasses[0]))) return 0;
    if (parts.Is(0, "Software")) {
        if (parts.Is(1, "Wow6432Node")) parts.Remove(1);
        if (parts.Is(1, "Classes")) {
            classes = true;
            if (parts.Is(2, "Wow6432Node")) parts.Remove(2);
        }
    }
    if (parts.Is(0, "System") && parts.count > 1 && IsNumberedControlSet(parts.at[1]))
        parts.at[1] = "CurrentControlSet";
    for (size_t i = 0; i < parts.count; i++)
        if ((i && !AppendText(plain, "\\")) || !AppendText(plain, parts.at[i])) return 0;
    return parts.count;
}

bool InSharedKeyTable(std::string_view plain) {
    for (std::string_view shared : kSharedKeys)
        if (EqualsNoCase(plain, shared)) return true;
    return false;
}

}  // namespace

bool IsSharedRegistryKey(int32_t rootCode, std::string_view key) {
    char plain[TEXT_SIZE * 2];
    bool classes = false;
    size_t count = PlainKey(rootCode, key, plain, classes);
    if (rootCode == ROOT_HKEY_USERS && count == 0 && !key.empty()) return true;  // a user's whole key
    // Each key directly in the classes (a file type, a class, CLSID) is as shared as a key directly
    // below a root.
    return count <= 1 || (classes && count <= 3) || InSharedKeyTable(plain);
}

bool IsListedSharedRegistryKey(int32_t rootCode, std::string_view key) {
    char plain[TEXT_SIZE * 2];
    bool classes = false;
    return PlainKey(rootCode, key, plain, classes) && InSharedKeyTable(plain);
}
