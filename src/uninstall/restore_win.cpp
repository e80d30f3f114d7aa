#include "uninstall/restore.h"

#include <cstring>

#include "engine/files.h"
#include "engine/replace.h"

int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore) {
    if (strchr(path, '*') || strchr(path, '?'))
        return RemoveMatchingFiles(path);  // a pattern is never restored from a backup
    RemoveInstalledFile(path);
    if (restore && backupPath && backupPath[0]) CopyBack(backupPath, path);
    return 1;
}
