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

// Whether the folder's comparable form is that of folder (a terminated text, possibly empty).
static bool IsSameFolder(const char *wanted, const char *folder) {
    char form[TEXT_SIZE];
    return folder && folder[0] && ComparableForm(folder, form) && EqualsNoCase(wanted, form);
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
    return IsSharedPlaceIn(wanted, SharedPlaces()) ? GUARD_SHARED : GUARD_NONE;
}

// Whether the name part of a pattern matches every entry as "*.*" does: "*.*" at its end, or
// nothing but stars.
static bool MatchesEverything(const char *pattern) {
    size_t length = strlen(pattern);
    if (length >= 3 && strcmp(pattern + length - 3, "*.*") == 0) return true;
    const char *name = FileNamePart(pattern);
    return name[0] && strspn(name, "*") == strlen(name);
}

Guard GuardOfPattern(const char *pattern) {
    if (!strchr(pattern, '\\')) return GUARD_ROOT;  // no folder part: the current drive's root
    if (!MatchesEverything(pattern)) return GUARD_NONE;
    size_t directoryLength = static_cast<size_t>(FileNamePart(pattern) - pattern - 1);
    if (directoryLength < 4) return GUARD_ROOT;
    return GuardOfFolder(std::string_view(pattern, directoryLength));
}

Guard GuardOfFile(const char *path) { return IsDeviceFileName(path) ? GUARD_DEVICE : GUARD_NONE; }

Guard GuardOfRegistryTree(const char *key, int32_t rootCode) {
    return IsSharedRegistryKey(rootCode, key) ? GUARD_SHARED : GUARD_NONE;
}
