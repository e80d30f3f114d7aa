// Removing an installed file, or putting back the copy an upgrade replaced.
#pragma once

// RemoveOrRestoreFile - removes a file (restoring it from backupPath when restore is wanted and a
// backup is named) or every file a wildcard pattern matches. Returns 0 when a "*.*" pattern over
// a protected directory (short, Windows or system) was refused, 1 otherwise.
int RemoveOrRestoreFile(const char *path, const char *backupPath, bool restore);
