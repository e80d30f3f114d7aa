#include "engine/guard.h"

#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/platform.h"
#include "base/text.h"
#include "log/model.h"

// The form in which folders are compared: full (a relative name taken in the current directory),
// then resolved and in long names (ComparablePlace). False when it cannot be made.
static bool ComparableForm(std::string_view directory, char (&form)[TEXT_SIZE]) {
    char text[TEXT_SIZE];
    char full[TEXT_SIZE];
    if (directory.empty() || !CopyText(text, directory)) return false;
    DWORD n = GetFullPathNameA(text, sizeof full, full, nullptr);
    return n != 0 && n < sizeof full && ComparablePlace(full, form);
}

// Whether form is one of the shared places as the system names them.
static bool IsListedPlace(const char *form) {
    const SharedPlaceList &list = SharedPlaces();
    for (int32_t i = 0; i < list.count; i++)
        if (EqualsNoCase(list.places[i].path, form)) return true;
    return false;
}

// Whether the folder's comparable form is that of folder (a terminated text, possibly empty), or
// the folder is folder by what it is. A shared place is compared by what it is with all the others
// (IsSharedByIdentity); a stand-in for one (a test's) or a system folder the log names elsewhere
// is compared here.
static bool IsSameFolder(const char *wanted, const char *folder) {
    char form[TEXT_SIZE];
    if (!folder || !folder[0] || !ComparableForm(folder, form)) return false;
    return EqualsNoCase(wanted, form) || (!IsListedPlace(form) && IsSameFolderByIdentity(wanted, form));
}

Guard GuardOfFolder(std::string_view directory) {
    if (HasWildcard(directory)) return GUARD_PATTERN;
    char wanted[TEXT_SIZE];
    if (!ComparableForm(directory, wanted)) return GUARD_SHARED;
    if (IsRootPlace(wanted)) return GUARD_ROOT;
    char folder[MAX_PATH];
    if (WindowsDirectoryPath(folder, sizeof folder) && IsSameFolder(wanted, folder)) return GUARD_SHARED;
    if (SystemDirectoryPath(folder, sizeof folder) && IsSameFolder(wanted, folder)) return GUARD_SHARED;
    if (IsSameFolder(wanted, readerResults.systemDirectory)) return GUARD_SHARED;
    if (IsSharedPlaceIn(wanted, SharedPlaces())) return GUARD_SHARED;
    // By what it is, under any name: a folder that is there but cannot be read is doubtful.
    return IsSharedByIdentity(wanted) ? GUARD_SHARED : GUARD_NONE;
}

Guard GuardOfPattern(const char *pattern) {
    if (!strchr(pattern, '\\')) return GUARD_ROOT;  // no folder part: the current drive's root
    size_t directoryLength = static_cast<size_t>(FileNamePart(pattern) - pattern - 1);
    if (directoryLength < 4) return GUARD_ROOT;
    // Any pattern over a shared place: the files it matches there are every program's, not only
    // the installation's ("*.dll" in the system folder, "*.doc" in the Documents).
    return GuardOfFolder(std::string_view(pattern, directoryLength));
}

Guard GuardOfFile(const char *path) { return IsDeviceFileName(path) ? GUARD_DEVICE : GUARD_NONE; }

Guard GuardOfRegistryTree(const char *key, int32_t rootCode) {
    if (rootCode < 0 || rootCode >= ROOT_CODE_COUNT) return GUARD_UNKNOWN_ROOT;
    return IsSharedRegistryKey(rootCode, key) ? GUARD_SHARED : GUARD_NONE;
}

Guard GuardOfRegistryKey(const char *key, int32_t rootCode) {
    if (rootCode < 0 || rootCode >= ROOT_CODE_COUNT) return GUARD_UNKNOWN_ROOT;
    if (!key[0]) return GUARD_ROOT;
    return IsListedSharedRegistryKey(rootCode, key) ? GUARD_SHARED : GUARD_NONE;
}

Guard GuardOfIniFile(const char *path) {
    if (IsDeviceFileName(path)) return GUARD_DEVICE;
    const char *name = FileNamePart(path);
    // Without a folder the system takes the name in the Windows folder.
    if (name == path) return GUARD_SYSTEM_FILE;
    return GuardOfFolder(std::string_view(path, static_cast<size_t>(name - path - 1))) == GUARD_NONE ? GUARD_NONE
                                                                                                   : GUARD_SYSTEM_FILE;
}

namespace {

// The service program's path in a command line, as the system would start it, into program: the
// quoted text, or the text up to its first blank; "\??\" before it dropped, "%SystemRoot%" (or
// "%windir%") and a path relative to the Windows folder (a driver's "System32\drivers\...") made
// full. False when it cannot be made.
bool ServiceProgramPath(const char *commandLine, char (&program)[TEXT_SIZE]) {
    std::string_view path(commandLine);
    while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
    char end = ' ';
    if (!path.empty() && path.front() == '"') {
        path.remove_prefix(1);
        end = '"';
    }
    size_t length = path.find(end);
    if (length != std::string_view::npos) path = std::string_view(path.data(), length);
    if (StartsWithNoCase(path, "\\??\\")) path.remove_prefix(4);
    char windows[TEXT_SIZE];
    if (!WindowsDirectoryPath(windows, sizeof windows)) return false;
    for (std::string_view variable : {std::string_view("%SystemRoot%"), std::string_view("%windir%")}) {
        if (!StartsWithNoCase(path, variable)) continue;
        path.remove_prefix(variable.size());
        return CopyText(program, windows) && AppendText(program, path);
    }
    bool full = path.size() >= 3 && path[1] == ':';
    if (full || StartsWithNoCase(path, "\\\\")) return CopyText(program, path);
    return CopyText(program, windows) && AppendText(program, "\\") && AppendText(program, path);
}

// The long form of path, for comparing; false when it does not fit.
bool LongForm(const char *path, char (&form)[TEXT_SIZE]) {
    if (!CopyText(form, path)) return false;
    NormalizePath(form, sizeof form, true);  // unchanged when it cannot be normalised
    return true;
}

bool IsInstalledFile(const char *longProgram, const ItemList<FileItem> &list) {
    for (int32_t n = 0; n < list.count; n++) {
        char form[TEXT_SIZE];
        if (list.items[n] && LongForm(list.items[n]->path, form) && EqualsNoCase(form, longProgram)) return true;
    }
    return false;
}

}  // namespace

Guard GuardOfServiceProgram(const char *commandLine) {
    char program[TEXT_SIZE], longProgram[TEXT_SIZE];
    if (!ServiceProgramPath(commandLine, program) || !LongForm(program, longProgram)) return GUARD_NOT_INSTALLED;
    return IsInstalledFile(longProgram, PrivateFileList) || IsInstalledFile(longProgram, SystemFileList)
               ? GUARD_NONE
               : GUARD_NOT_INSTALLED;
}

Guard GuardOfProgramManagerCommand(const char *command) {
    constexpr std::string_view kDeleteGroup = "[DeleteGroup(";
    std::string_view text(command);
    if (!StartsWithNoCase(text, kDeleteGroup)) return GUARD_NONE;
    text.remove_prefix(kDeleteGroup.size());
    if (text.size() < 2 || text[text.size() - 2] != ')' || text.back() != ']') return GUARD_OTHER_GROUP;
    text.remove_suffix(2);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text.remove_prefix(1);
        text.remove_suffix(1);
    }
    for (int32_t n = 0; n < IconList.count; n++)
        if (IconList.items[n] && EqualsNoCase(text, IconList.items[n]->group)) return GUARD_NONE;
    return GUARD_OTHER_GROUP;
}

Guard GuardOfStatusFileText(std::string_view head) {
    // Blank lines and comment lines may stand before the component.
    for (;;) {
        while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n'))
            head.remove_prefix(1);
        if (!StartsWithNoCase(head, "//")) break;
        size_t end = head.find('\n');
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    }
    return StartsWithNoCase(head, "START COMPONENT") ? GUARD_NONE : GUARD_NOT_STATUS;
}
