// Removing an installed file, or putting back the copy an upgrade replaced.
#pragma once

// RemoveOrRestoreFile - removes a file (restoring it from backupPath when restore is wanted and a
// backup is named) or every file a wildcard pattern matches. Returns 0 when a "*.*" pattern over
// a protected directory (short, Windows or system) was refused, 1 otherwise.
// A file that stays because another program holds it is deleted at the next restart instead when
// the settings file asks for it (Remove In Use At Restart=1), and the restart is then offered.
int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore);

// RemoveInstalledFileOrAtRestart - RemoveInstalledFile; when the file stays because it is in use
// and the settings ask for it, its deletion is scheduled for the next restart and restartNeeded is
// set. Otherwise a file in use stays in place.
void RemoveInstalledFileOrAtRestart(const char *path);
