// Removing an installed file, or putting back the copy an upgrade replaced.
#pragma once

// Results of RemoveOrRestoreFile.
enum : int {
    FILE_REFUSED = 0,       // refused by the guard (engine/guard.h: a "*.*" pattern over a guarded
                            // folder, a device's name): nothing removed
    FILE_DONE = 1,          // removed, restored, or already restored by an earlier run
    FILE_NOT_RESTORED = 2,  // the backup could not be put back: the file and its backup stay
};

// RemoveOrRestoreFile - removes a file, or every file a wildcard pattern matches; when restore is
// wanted and a backup is named, puts the backup back instead, replacing the file only by a whole
// copy. A named backup that is no longer on disk leaves the file as it is: an earlier run put it
// back already. One of the results above.
int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore);
