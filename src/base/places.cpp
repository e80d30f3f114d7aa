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

enum : int32_t { ROOT_HKEY_USERS = 3 };

// The keys every program shares, below the root (under HKEY_USERS, below the user's key).
constexpr std::string_view kSharedKeys[] = {
    "Software\\Microsoft",
    "Software\\Classes",
    "Software\\Policies",
    "Software\\Wow6432Node",
    "Software\\Microsoft\\Windows",
    "Software\\Microsoft\\Windows\\CurrentVersion",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "System\\CurrentControlSet",
    "System\\CurrentControlSet\\Services",
    "System\\CurrentControlSet\\Control",
};

// The key in plain spelling, into plain: components joined by single backslashes; the user's
// component under HKEY_USERS and a "Wow6432Node" between "Software" and a further key are left
// out, as the keys below them are the same shared keys. Returns the number of components kept (0 when the key is
// too long to judge, which counts as the whole root).
size_t PlainKey(int32_t rootCode, std::string_view key, char (&plain)[TEXT_SIZE * 2]) {
    plain[0] = '\0';
    size_t at = 0, count = 0, seen = 0;
    std::string_view component;
    while (NextComponent(key, at, component)) {
        seen++;
        if (rootCode == ROOT_HKEY_USERS && seen == 1) continue;
        size_t next = at;
        std::string_view after;
        bool last = !NextComponent(key, next, after);
        if (!last && count == 1 && EqualsNoCase(component, "Wow6432Node") && EqualsNoCase(plain, "Software")) continue;
        if ((count && !AppendText(plain, "\\")) || !AppendText(plain, component)) return 0;
        count++;
    }
    return count;
}

bool InSharedKeyTable(std::string_view plain) {
    for (std::string_view shared : kSharedKeys)
        if (EqualsNoCase(plain, shared)) return true;
    return false;
}

}  // namespace

bool IsSharedRegistryKey(int32_t rootCode, std::string_view key) {
    char plain[TEXT_SIZE * 2];
    size_t count = PlainKey(rootCode, key, plain);
    if (rootCode == ROOT_HKEY_USERS && count == 0 && !key.empty()) return true;  // a user's whole key
    return count <= 1 || InSharedKeyTable(plain);
}

bool IsListedSharedRegistryKey(int32_t rootCode, std::string_view key) {
    char plain[TEXT_SIZE * 2];
    return PlainKey(rootCode, key, plain) && InSharedKeyTable(plain);
}
