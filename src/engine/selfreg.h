// Asking self-registering libraries and executables to unregister (or register) themselves.
#pragma once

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
