// Removing an installed file, or putting back the copy an upgrade replaced.
#pragma once

// RemoveOrRestoreFile - removes a file (restoring it from backupPath when restore is wanted and a
// backup is named) or every file a wildcard pattern matches. Returns 0, removing nothing, when the
// guard refuses it (engine/guard.h: a "*.*" pattern over a guarded folder, a device's name), 1
// otherwise.
int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore);
