// Asking self-registering libraries and executables to unregister (or register) themselves.
#pragma once
#include <cstddef>

// SelfRegisterFile - shows statusPrefix and the shortened path through showStatus (which may be
// null), then asks the file to register itself (registration) or to unregister itself: an
// executable is run with "/REGSERVER" or "/UNREGSERVER" and waited for, a 32-bit library has its
// DllRegisterServer or DllUnregisterServer called inside an OLE initialisation; anything else is
// left alone. The file's directory is current while it runs; afterwards the current directory is
// the root of the drive that was current before, so that the file's directory can be removed.
void SelfRegisterFile(const char *statusPrefix, const char *path, bool registration,
                      void (*showStatus)(const char *text));

// IsWin32Image - whether path is a 32-bit Windows image: "MZ" at its start and "PE" at the offset
// its header gives at byte 60. A file too short to hold these fields is not one.
bool IsWin32Image(const char *path);

// The pure steps, portable and tested on their own.

// IsExecutablePath - whether the last three characters of path are "EXE", in any letter case.
bool IsExecutablePath(const char *path);

// MakeRegistrationCommand - the command line that asks the executable at shortPath to register
// ("/REGSERVER") or unregister ("/UNREGSERVER") itself. A path that still holds a blank (a volume
// without short names) is quoted, so that no other program is started in its place. False, with
// nothing usable in buffer, when the line does not fit size bytes.
bool MakeRegistrationCommand(char *buffer, size_t size, const char *shortPath, bool registration);

// FileDirectory - path without its last backslash and the name after it (a path without a
// backslash stays whole); a drive's root keeps its backslash ("C:\"). False when it does not fit.
bool FileDirectory(char *buffer, size_t size, const char *path);

// DriveRoot - the root of the drive or share path is on ("C:\", "\\server\share\"); false when
// path names neither or the root does not fit.
bool DriveRoot(char *buffer, size_t size, const char *path);
