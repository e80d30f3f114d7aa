// The records about folders: folders the installation made and trees it filled.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/runstate.h"
#include "base/text.h"
#include "log/linereader.h"
#include "log/model.h"
#include "log/scan.h"


// A directory value with the backslash appended is usable when it is absolute and not a bare root.
static bool IsUsableDirectory(const char *path) { return strlen(path) > 3 && IsAbsolutePath(path); }

// Whether a usable directory value may be taken: not written with a wildcard (it names no single
// folder), not in the device namespace, and not a place all programs share in any spelling. Leaves
// the record out otherwise: taken, a shared place would absorb the product's own folders below it,
// and the uninstall would refuse them all.
static bool IsOwnPlace(LogScan &scan, const char *path) {
    if (HasWildcard(path)) return LeaveOut(scan, kWildcardFolder);
    if (IsDeviceNamespacePath(path)) return LeaveOut(scan, kDeviceNamespace);
    if (IsSharedFolder(path)) return LeaveOut(scan, kSharedPlace);
    return true;
}

// logDirectory rises to a created directory that contains it. Most created directories show by
// their letters that they cannot: their short form is then not looked up.
static void CutLogDirectory(const LogScan &scan, const char *directory) {
    if (!ShortFormMayBegin(directory, scan.logDirectory)) return;
    char normal[TEXT_SIZE];
    CopyText(normal, directory);
    NormalizePath(normal, sizeof normal, false);
    size_t length = strlen(normal);
    if (StartsWithNoCase(scan.logDirectory, normal)) scan.logDirectory[length] = '\0';
}

void ReadMadeDir(LogScan &scan) {
    char path[PATH_SIZE];
    if (!TakeValue(scan, keyword::madeDir, path)) return;
    ConvertIfOem(scan, path);
    if (!AppendText(path, "\\")) {
        LeaveOut(scan, kValueTooLong);
        return;
    }
    CutLogDirectory(scan, path);
    if (!IsUsableDirectory(path)) return (void)LeaveOut(scan, kNotAbsoluteFolder);
    if (!IsOwnPlace(scan, path)) return;
    Found<DirectoryItem> found = FindOrAppendDirectory(path);
    if (!found.item) return;
    // One contains the other: the item becomes the outer of the two.
    size_t length = strlen(path);
    if (found.isNew) {
        CopyText(found.item->path, path);
    } else if (strlen(found.item->path) > length) {
        found.item->path[length] = '\0';
        DirectoryPathChanged(found.item);
    }
    found.item->index = CurrentSection();
}

void ReadFileTree(LogScan &scan) {
    char path[PATH_SIZE + 4];  // the directory and "\\*.*"
    if (!TakeValue(scan, keyword::fileTree, path)) return;
    ConvertIfOem(scan, path);
    size_t length = strlen(path);
    if (length >= 4 && strcmp(path + length - 4, "\\*.*") == 0) path[length - 4] = '\0';
    if (!AppendText(path, "\\") || strlen(path) >= PATH_SIZE) {
        LeaveOut(scan, kValueTooLong);
        return;
    }
    if (!IsUsableDirectory(path)) return (void)LeaveOut(scan, kNotAbsoluteFolder);
    if (!IsOwnPlace(scan, path)) return;
    Found<DirectoryItem> found = FindOrAppendSameDirectory(path);
    if (!found.item) return;
    if (found.isNew) CopyText(found.item->path, path);
    found.item->treeIndex = found.item->index = CurrentSection();
}
