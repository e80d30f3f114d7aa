// Removing files and directories, noticing the program's own file and sparing the system folders.
#pragma once
#include <cstdint>

// SetNormalAttributes - sets path's attributes (normal when 0 is given). 0 on success, 1 otherwise.
int SetNormalAttributes(const char *path, uint32_t attributes);

// RemoveFile - deletes path; notes in ownFileTouched, before and whatever the deletion, when path
// is the running program's own file. 0 when deleted, 1 otherwise.
int RemoveFile(const char *path);

// RemoveFileEvenReadOnly - deletes path; when that fails (a read-only file), resets its attributes
// to normal and deletes it again. The outcome is that of resetting first and then deleting, one
// attribute change fewer for every file that is not read-only. 0 when deleted, 1 otherwise.
int RemoveFileEvenReadOnly(const char *path);

// IsFileInUse - whether another program holds path open (or runs it), so that it cannot be
// deleted now: a request for the file without any sharing is refused for a sharing violation.
// Opens and closes the file, changing nothing; false for a file that is not there.
bool IsFileInUse(const char *path);

// RemoveDirectoryEntry - removes the (empty) directory path after resetting its attributes. 0 when
// removed, 1 otherwise.
int RemoveDirectoryEntry(const char *path);

// RemoveInstalledFile - deletes an installed file, read-only or not, and for a help file the
// .GID and .FTS companions the help system made beside it.
void RemoveInstalledFile(const char *path);

// RemoveHelpCompanions - for a help file (".HLP"), deletes the .GID and .FTS files the help system
// made beside it; a missing companion is fine.
void RemoveHelpCompanions(const char *path);

// RemoveMatchingFiles - removes every file (not folder) that the wildcard pattern matches. Returns
// 0, removing nothing, when the pattern is refused: a pattern for every entry ("*.*", "*") over a
// protected directory (short, or the Windows or system directory in any written form) or a
// pattern without a directory part; 1 otherwise.
int RemoveMatchingFiles(const char *pattern);

// RemoveMatchingFilesWith - the same with the removal of each matching file given.
int RemoveMatchingFilesWith(const char *pattern, void (*removeFile)(const char *path));

// RemoveDirectoryTree - removes directory (no trailing backslash): with full removal every file
// and folder in it, otherwise only the folders that are or become empty. Names beginning with "."
// are passed over; the Windows and system directories and the shared places are never touched, at
// any depth and under any name (each level is asked of GuardOfFolder, which knows a folder by what
// it is, so a drive letter or junction anywhere in directory changes nothing). A junction or
// directory link in the tree is never gone through: with full removal the link itself goes,
// otherwise it stays.
void RemoveDirectoryTree(const char *directory, bool fullRemoval);
