#include "uninstall/restore.h"

#include <cstring>

#include "engine/files.h"
#include "engine/guard.h"
#include "engine/replace.h"

int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore) {
    if (strchr(path, '*') || strchr(path, '?'))
        return RemoveMatchingFiles(path);  // a pattern is never restored from a backup
    if (GuardOfFile(path) != GUARD_NONE) return 0;  // a device, not the installation's file
    RemoveInstalledFile(path);
    if (restore && backupPath && backupPath[0]) CopyBack(backupPath, path);
    return 1;
}
