// Self-registering libraries and executables.
#pragma once

// SelfRegisterFile - asks path to register (registration) or unregister itself, showing the status
// line statusPrefix and the shortened path through showStatus.
void SelfRegisterFile(const char *statusPrefix, const char *path, bool registration,
                      void (*showStatus)(const char *text));

// IsWin32Image - whether path is a Win32 executable image.
bool IsWin32Image(const char *path);
