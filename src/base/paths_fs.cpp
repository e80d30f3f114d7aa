#include "base/paths.h"

#include <cctype>
#include <cstring>

#include "base/platform.h"
#include "base/runstate.h"
#include "base/text.h"

bool FileExists(const char *path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Where the components to look up begin: after "\\server\share\" for a UNC path, otherwise after
// the first backslash. Returns 0 when a UNC path has no component after its share.
static size_t LeadingPartLength(const char *path) {
    if (path[0] == '\\' && path[1] == '\\') {
        const char *server = strchr(path + 2, '\\');
        const char *share = server ? strchr(server + 1, '\\') : nullptr;
        return share ? static_cast<size_t>(share + 1 - path) : 0;
    }
    const char *first = strchr(path, '\\');
    return first ? static_cast<size_t>(first + 1 - path) : 0;
}

// Makes a name without a backslash a name in the current directory.
static bool PrefixCurrentDirectory(char (&work)[TEXT_SIZE]) {
    char current[TEXT_SIZE];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    if (n == 0 || n >= sizeof current) return false;  // unreadable or too long: leave the name alone
    if (current[n - 1] != '\\' && !AppendText(current, "\\")) return false;
    if (!AppendText(current, work)) return false;
    return CopyText(work, current);
}

// The stored names of an entry, as a lookup found them.
struct StoredNames {
    bool exists;
    char longName[MAX_PATH];
    char alias[14];
};

// While the memo is kept, the lookups of the last few paths are remembered by the exact text
// asked for: the folders of a list of paths are then looked up once instead of once a path. Only
// the install log reader keeps it, while nothing on the disk changes.
namespace {
enum : size_t { LOOKUP_MEMO_ENTRIES = 32 };
struct LookupMemo {
    bool kept;
    size_t next;  // the entry to reuse next, round the table
    size_t used;
    char probes[LOOKUP_MEMO_ENTRIES][TEXT_SIZE];
    StoredNames names[LOOKUP_MEMO_ENTRIES];
};
LookupMemo lookupMemo;
}  // namespace

void KeepPathLookups(bool keep) {
    lookupMemo.kept = keep;
    lookupMemo.used = lookupMemo.next = 0;
}

static StoredNames LookUpEntry(const char *probe) {
    for (size_t i = 0; lookupMemo.kept && i < lookupMemo.used; i++)
        if (strcmp(lookupMemo.probes[i], probe) == 0) return lookupMemo.names[i];
    StoredNames names{};
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(probe, &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        names.exists = CopyText(names.longName, found.cFileName) && CopyText(names.alias, found.cAlternateFileName);
    }
    if (lookupMemo.kept && CopyText(lookupMemo.probes[lookupMemo.next], probe)) {
        lookupMemo.names[lookupMemo.next] = names;
        lookupMemo.next = (lookupMemo.next + 1) % LOOKUP_MEMO_ENTRIES;
        if (lookupMemo.used < LOOKUP_MEMO_ENTRIES) lookupMemo.used++;
    }
    return names;
}

// Replaces the component that starts at begin and ends at end with its stored name, when it
// exists; end moves to the position just after the replaced component.
static bool NormalizeComponent(char (&work)[TEXT_SIZE], size_t begin, bool longNames, size_t &end) {
    char probe[TEXT_SIZE];
    CopyText(probe, std::string_view(work, end));
    StoredNames found = LookUpEntry(probe);
    if (!found.exists) return true;  // not on disk: the component stays as written
    const char *name = (!longNames && found.alias[0]) ? found.alias : found.longName;
    char rebuilt[TEXT_SIZE];
    bool fits = CopyText(rebuilt, std::string_view(work, begin)) && AppendText(rebuilt, name) &&
                AppendText(rebuilt, work + end);
    if (!fits) return false;
    end = begin + strlen(name);
    CopyText(work, rebuilt);
    return true;
}

bool NormalizePath(char *path, size_t size, bool longNames) {
    char work[TEXT_SIZE];
    if (!CopyText(work, path)) return false;  // 256 characters or more: left as it is
    if (!strchr(work, '\\') && !PrefixCurrentDirectory(work)) return false;
    if (isalpha(static_cast<unsigned char>(work[0])) && work[1] == ':')
        work[0] = static_cast<char>(toupper(static_cast<unsigned char>(work[0])));
    size_t begin = LeadingPartLength(work);
    // Lookups stop at the first component that holds a wildcard: as a name it would match some
    // other entry and put that name in place of the pattern, and below it the system has no
    // directory to look in. That component and the rest stay as written.
    if (HasWildcard(std::string_view(work, begin))) begin = 0;
    while (begin != 0 && work[begin] != '\0') {
        const char *slash = strchr(work + begin, '\\');
        size_t end = slash ? static_cast<size_t>(slash - work) : strlen(work);
        if (HasWildcard(std::string_view(work + begin, end - begin))) break;
        if (!NormalizeComponent(work, begin, longNames, end)) return false;
        if (work[end] == '\0') break;
        begin = end + 1;
    }
    if (strlen(work) >= size) return false;
    return CopyText(path, size, work);
}

// The stand-in when a test set one, otherwise what get says; a cut path would name another folder.
static bool DirectoryPath(char *buffer, size_t size, const char *standIn, UINT(WINAPI *get)(LPSTR, UINT)) {
    if (size == 0) return false;
    if (standIn) {
        if (CopyText(buffer, size, standIn)) return true;
        buffer[0] = '\0';
        return false;
    }
    UINT limit = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT>(size);
    UINT n = get(buffer, limit);
    if (n == 0 || n >= limit) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool WindowsDirectoryPath(char *buffer, size_t size) {
    return DirectoryPath(buffer, size, runState.windowsDirectory, GetWindowsDirectoryA);
}

bool SystemDirectoryPath(char *buffer, size_t size) {
    return DirectoryPath(buffer, size, runState.systemDirectory, GetSystemDirectoryA);
}
