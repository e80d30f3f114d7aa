#include "uninstall/restore.h"

#include <cstring>

#include "base/paths.h"
#include "engine/files.h"
#include "engine/guard.h"
#include "engine/replace.h"

int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore) {
    if (strchr(path, '*') || strchr(path, '?'))
        return RemoveMatchingFiles(path) ? FILE_DONE : FILE_REFUSED;  // a pattern is never restored
    if (GuardOfFile(path) != GUARD_NONE) return FILE_REFUSED;  // a device, not the installation's file
    if (!restore || !backupPath || !backupPath[0]) {
        RemoveInstalledFile(path);
        return FILE_DONE;
    }
    // Putting a backup back deletes it. One that is gone was put back by a run stopped before it
    // could cut the log: the file is the restored one, and removing it would leave nothing.
    if (!FileExists(backupPath)) return FILE_DONE;
    if (!CopyBack(backupPath, path)) return FILE_NOT_RESTORED;
    RemoveHelpCompanions(path);  // the help system rebuilds them for the restored file
    return FILE_DONE;
}
