#include "uninstall/restore.h"

#include <cstring>

#include "base/paths.h"
#include "base/runstate.h"
#include "engine/files.h"
#include "engine/guard.h"
#include "engine/replace.h"
#include "uninstall/lowered.h"

// Word beside the log that the file has its backup back, before the backup goes.
static void NotePutBack(const char *path) { NoteAction(ACTION_PUT_BACK, path); }

void RemoveInstalledFileOrAtRestart(const char *path) {
    RemoveInstalledFile(path);
    if (!runState.removeInUseAtRestart || !IsFileInUse(path)) return;  // as designed, it stays
    // The restart that deletes it is offered as for a replacement; nothing to ask for when the
    // system refused the request.
    if (ScheduleDeletionAtRestart(path)) runState.restartNeeded = 1;
}

int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore) {
    if (strchr(path, '*') || strchr(path, '?'))  // a pattern is never restored
        return RemoveMatchingFilesWith(path, RemoveInstalledFileOrAtRestart) ? FILE_DONE : FILE_REFUSED;
    if (GuardOfFile(path) != GUARD_NONE) return FILE_REFUSED;  // a device, not the installation's file
    if (!restore || !backupPath || !backupPath[0]) {
        RemoveInstalledFileOrAtRestart(path);
        return FILE_DONE;
    }
    // Putting a backup back deletes it. One that is gone was put back by a run stopped before it
    // could cut the log, which noted so: the file is the restored one, and removing it would leave
    // nothing. A backup gone without that note is missing: the file stays as it is, and so does the
    // log, for the rollback is not done.
    if (!FileExists(backupPath)) return DoneBefore(ACTION_PUT_BACK, path) ? FILE_DONE : FILE_NOT_RESTORED;
    // Put back by an earlier run on this log that stopped before the backup went, or could not
    // delete it: the file may have been changed since, and is kept; the backup goes now.
    if (DoneBefore(ACTION_PUT_BACK, path)) {
        RemoveInstalledFile(backupPath);
        return FILE_DONE;
    }
    // An in-use file is replaced at the restart by its backup, never deleted then.
    if (!CopyBackNoted(backupPath, path, NotePutBack)) return FILE_NOT_RESTORED;
    RemoveHelpCompanions(path);  // the help system rebuilds them for the restored file
    return FILE_DONE;
}
