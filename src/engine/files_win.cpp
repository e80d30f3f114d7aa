#include "engine/files.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "base/paths.h"
#include "engine/guard.h"
#include "log/model.h"
#include "base/runstate.h"
#include "base/text.h"
#include "engine/gate.h"

int SetNormalAttributes(const char *path, uint32_t attributes) {
    return GateSetAttributes(path, attributes);
}

// The short alias of the running program's file, kept for the program path it was looked up for:
// every removed file is compared with it, and one directory lookup per file would cost more than
// the deletion.
struct OwnAlias {
    char programPath[TEXT_SIZE];  // the program path the alias belongs to; empty before the first lookup
    char alias[14];               // the 8.3 alias, empty when the file has none besides its name
};
static OwnAlias ownAlias;

// The short alias of the program's file, empty when it has none. A program file that cannot be
// found (it has no alias then) is looked up again at the next call.
static const char *OwnProgramAlias() {
    const char *own = runState.ownProgramPath;
    if (strcmp(ownAlias.programPath, own) == 0) return ownAlias.alias;
    if (strpbrk(own, "*?")) return "";  // a pattern names no single file
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(own, &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    if (!CopyText(ownAlias.alias, found.cAlternateFileName) || !CopyText(ownAlias.programPath, own)) {
        ownAlias.programPath[0] = '\0';
        return "";
    }
    return ownAlias.alias;
}

// The last component of a path as the system reads it: after the last backslash, slash or colon,
// without the trailing dots and blanks that the system drops.
static std::string_view LastComponent(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    size_t length = strlen(name);
    while (length && (name[length - 1] == '.' || name[length - 1] == ' ')) length--;
    return std::string_view(name, length);
}

// Whether the long form of path could be the program's own: its last component must then name
// the program's file, by its long name or by its short alias. A component holding one of the
// system's own wildcard characters ("<", ">", '"') is left to the full comparison.
static bool MayBeOwnProgram(const char *path) {
    std::string_view name = LastComponent(path);
    if (name.find_first_of("<>\"") != std::string_view::npos) return true;
    if (EqualsNoCase(name, FileNamePart(runState.ownProgramPath))) return true;
    const char *alias = OwnProgramAlias();
    return alias[0] && EqualsNoCase(name, alias);
}

// Whether path names the running program, compared in long form without regard to case. Only a
// path whose file name could match is put into long form (a directory lookup per folder).
static bool IsOwnProgram(const char *path) {
    if (!runState.ownProgramPath || !runState.ownProgramPath[0]) return false;
    if (!MayBeOwnProgram(path)) return false;
    char longForm[TEXT_SIZE];
    // A path too long for the buffer cannot be the program's own (that path fits 255 characters);
    // comparing a cut copy could match a wrong file.
    if (!CopyText(longForm, path)) return false;
    NormalizePath(longForm, sizeof longForm, true);  // unchanged when it cannot be normalised
    return EqualsNoCase(longForm, runState.ownProgramPath);
}

int RemoveFile(const char *path) {
    if (IsOwnProgram(path)) runState.ownFileTouched = 1;
    return GateDeleteFile(path);
}

int RemoveFileEvenReadOnly(const char *path) {
    if (RemoveFile(path) == 0) return 0;
    // Not there: no attribute stands in the way, and nothing is left to delete.
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 1;
    SetNormalAttributes(path, 0);
    return RemoveFile(path);
}

bool IsFileInUse(const char *path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

int RemoveDirectoryEntry(const char *path) {
    return GateRemoveFolder(path);
}

// Removes the companion whose extension takes the place of the help file's last four characters.
static void RemoveHelpCompanion(const char *path, size_t length, const char *extension) {
    char companion[TEXT_SIZE];
    if (!CopyText(companion, std::string_view(path, length - 4)) || !AppendText(companion, extension))
        return;  // too long for the working buffer: no companion to look for
    RemoveFile(companion);  // a missing companion is fine
}

void RemoveInstalledFile(const char *path) {
    RemoveFileEvenReadOnly(path);
    RemoveHelpCompanions(path);
}

void RemoveHelpCompanions(const char *path) {
    size_t length = strlen(path);
    if (length > 4 && EqualsNoCase(path + length - 4, ".HLP")) {
        RemoveHelpCompanion(path, length, ".GID");
        RemoveHelpCompanion(path, length, ".FTS");
    }
}

// Joins directory, a backslash and name; false when it does not fit the working buffer.
static bool JoinPath(char (&buffer)[TEXT_SIZE], std::string_view directory, const char *name) {
    return CopyText(buffer, directory) && AppendText(buffer, "\\") && AppendText(buffer, name);
}

// The name by which a listed entry is reached from its folder: its own name, or its short alias
// when the own name is not one an entry can have (a character the code page cannot spell, or one
// it spells as a separator: joined as it stands, such a name could reach outside the folder).
// Null when neither will do: the entry stays, and the record is left undone so that the log stays.
static const char *EntryNameOf(const WIN32_FIND_DATAA &found) {
    if (IsEntryName(found.cFileName)) return found.cFileName;
    if (IsEntryName(found.cAlternateFileName)) return found.cAlternateFileName;
    runState.recordLeftUndone = 1;
    return nullptr;
}

// Removes every file (not directory) that the pattern matches; an entry whose path would not fit
// the working buffer is skipped.
static void RemoveMatches(const char *pattern, std::string_view directory, void (*removeFile)(const char *path)) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;  // nothing matches
    do {
        char path[TEXT_SIZE];
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const char *name = EntryNameOf(found);
        if (name && JoinPath(path, directory, name)) removeFile(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int RemoveMatchingFiles(const char *pattern) { return RemoveMatchingFilesWith(pattern, RemoveInstalledFile); }

int RemoveMatchingFilesWith(const char *pattern, void (*removeFile)(const char *path)) {
    if (GuardOfPattern(pattern) != GUARD_NONE) return 0;
    size_t directoryLength = static_cast<size_t>(FileNamePart(pattern) - pattern);
    if (directoryLength) directoryLength--;  // the directory part ends before the last backslash
    RemoveMatches(pattern, std::string_view(pattern, directoryLength), removeFile);
    return 1;
}

// Whether attributes are those of a junction or a symbolic link: its contents live elsewhere,
// outside what the log names, so a tree walk must never go through it.
static bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A linked folder goes as a link, with full removal only; what it points to stays.
static void RemoveLinkedFolder(const char *path, bool fullRemoval) {
    if (fullRemoval) GateRemoveFolderLink(path);  // removes the link itself; a failure leaves it
}

// One entry of a tree: folders (except names beginning with ".") are removed in turn, files only
// with full removal. An entry whose path would not fit the working buffer is skipped.
static void RemoveTreeEntry(const char *directory, const WIN32_FIND_DATAA &found, bool fullRemoval) {
    char path[TEXT_SIZE];
    bool isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isDirectory && found.cFileName[0] == '.') return;  // ".", ".." and hidden folders stay
    if (!isDirectory && !fullRemoval) return;
    const char *name = EntryNameOf(found);
    if (!name || !JoinPath(path, directory, name)) return;
    if (isDirectory && IsLink(found.dwFileAttributes)) {
        RemoveLinkedFolder(path, fullRemoval);
    } else if (isDirectory) {
        RemoveDirectoryTree(path, fullRemoval);
    } else {
        // A link to a file goes as it is: resetting its attributes could reach the file it names.
        if (IsLink(found.dwFileAttributes)) RemoveFile(path);
        else RemoveFileEvenReadOnly(path);
    }
}

void RemoveDirectoryTree(const char *directory, bool fullRemoval) {
    // Checked at every level, so system folders inside a tree are never emptied or removed; by what
    // each level is, as a link or drive letter higher up gives it a name no text comparison knows.
    if (strlen(directory) < 4 || GuardOfFolder(directory) != GUARD_NONE) return;
    if (IsLink(GetFileAttributesA(directory))) {
        RemoveLinkedFolder(directory, fullRemoval);
        return;
    }
    char pattern[TEXT_SIZE];
    if (JoinPath(pattern, directory, "*.*")) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        if (search != INVALID_HANDLE_VALUE) {
            do RemoveTreeEntry(directory, found, fullRemoval);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    RemoveDirectoryEntry(directory);  // fails quietly while anything is left in it
}
