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
// back already. One of the results above. A file that stays because another program holds it is
// deleted at the next restart instead when the settings file asks for it (Remove In Use At
// Restart=1), and the restart is then offered.
int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore);

// RemoveInstalledFileOrAtRestart - RemoveInstalledFile; when the file stays because it is in use
// and the settings ask for it, its deletion is scheduled for the next restart and restartNeeded is
// set. Otherwise a file in use stays in place.
void RemoveInstalledFileOrAtRestart(const char *path);
