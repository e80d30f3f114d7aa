#include "uninstall/restore.h"

#include <cstring>

#include "base/runstate.h"
#include "engine/files.h"
#include "engine/replace.h"

void RemoveInstalledFileOrAtRestart(const char *path) {
    RemoveInstalledFile(path);
    if (!runState.removeInUseAtRestart || !IsFileInUse(path)) return;  // as designed, it stays
    // The restart that deletes it is offered as for a replacement; nothing to ask for when the
    // system refused the request.
    if (ScheduleDeletionAtRestart(path)) runState.restartNeeded = 1;
}

int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore) {
    if (strchr(path, '*') || strchr(path, '?'))  // a pattern is never restored from a backup
        return RemoveMatchingFilesWith(path, RemoveInstalledFileOrAtRestart);
    if (restore && backupPath && backupPath[0]) {
        // An in-use file is replaced at the restart by its backup, never deleted then.
        RemoveInstalledFile(path);
        CopyBack(backupPath, path);
    } else {
        RemoveInstalledFileOrAtRestart(path);
    }
    return 1;
}
