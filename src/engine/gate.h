// The one door through which the program deletes, moves over, truncates or rewrites anything on
// the machine: files and folders, INI files and their entries, registry values and keys, services,
// Program Manager items, the restart lists, the status file and the program's own notes. Each call
// asks the guard (engine/guard.h) first and refuses what it refuses; the preview asks the same
// guard with the same inputs. No other source file makes these system calls: tools/check-gate.py,
// run by the test command, names any that does. Every change made or refused here has its line in
// the run's report (engine/report.h) when one is written.
#pragma once
#include <cstdint>

#include "base/platform.h"
#include "engine/guard.h"
#ifdef _WIN32
#include <ddeml.h>
#endif

// Files and folders ------------------------------------------------------------------------------

// GateDeleteFile - deletes the file path unless the guard refuses it (a device's name). 0 when
// deleted, 1 otherwise.
int GateDeleteFile(const char *path);

// GateSetAttributes - sets path's attributes (normal when 0 is given) unless the guard refuses the
// file. 0 on success, 1 otherwise.
int GateSetAttributes(const char *path, uint32_t attributes);

// GateRemoveFolder - removes the empty folder path unless the guard refuses it (a root, a place all
// programs share or an ancestor of one, a pattern). 0 when removed, 1 otherwise.
int GateRemoveFolder(const char *path);

// GateWriteProfileString - writes (or with a null value deletes) an INI entry; a null section and
// key flush the system's cached copy of file. The profile call's own result.
BOOL WINAPI GateWriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// Registry ---------------------------------------------------------------------------------------

// GateSetRegistryValue - writes a value into an open key, which is keyPath under the root of
// rootCode (as the run's report names it). The registry call's own result.
LONG GateSetRegistryValue(HKEY key, int32_t rootCode, const char *keyPath, const char *name, DWORD type,
                          const BYTE *data, DWORD size);

// GateDeleteRegistryValue - deletes a value of an open key, named as for GateSetRegistryValue. The
// registry call's own result.
LONG GateDeleteRegistryValue(HKEY key, int32_t rootCode, const char *keyPath, const char *name);

// GateDeleteRegistryKey - deletes key (which has no subkeys left) under the root of rootCode, never
// a whole root or a key of the shared keys' table in any of its names. The registry call's result,
// ERROR_ACCESS_DENIED when the guard refuses.
LONG GateDeleteRegistryKey(int32_t rootCode, const char *key);

// GuardOfStatusFile - whether the status file may be written at path: as a new file, or over a file
// whose first bytes show it already is a status file; a file that is there but cannot be read is
// another program's. The run and the preview ask the same.
Guard GuardOfStatusFile(const char *path);

#ifdef _WIN32
// Whole files and the restart lists (Windows only) ------------------------------------------------

// GateRemoveFolderLink - removes a junction or directory link itself, never what it points to. 0
// when removed, 1 otherwise.
int GateRemoveFolderLink(const char *path);

// GateMoveFile - moves from to to (MoveFileExA with flags, MOVEFILE_REPLACE_EXISTING to write over
// an existing file); refused when the guard refuses either file. Non-zero on success.
BOOL WINAPI GateMoveFile(LPCSTR from, LPCSTR to, DWORD flags);

// GateCopyFile - copies from over to (replacing it); refused when the guard refuses to. True on success.
bool GateCopyFile(const char *from, const char *to);

// GateCreateFile - creates path, or truncates it when it exists, for writing (_lcreat);
// HFILE_ERROR when refused or failed.
HFILE GateCreateFile(const char *path);

// GateOpenForWriting - opens an existing file for reading and writing (_lopen, OF_READWRITE);
// HFILE_ERROR when refused or failed.
HFILE GateOpenForWriting(const char *path);

// GateCreateStatusFile - creates the status file path for writing, or truncates it when it already
// is a status file; any other existing file is left as it is (HFILE_ERROR).
HFILE GateCreateStatusFile(const char *path);

// GateCreateReport - creates the run's report at path for writing, shared for reading; never over an
// existing file. INVALID_HANDLE_VALUE when refused, there already, or failed.
HANDLE GateCreateReport(const char *path);

// GateOpenNote - opens (or creates empty) one of the program's notes beside a log for reading and
// writing, shared for reading only: while it is open no other program writes or deletes it.
// INVALID_HANDLE_VALUE when refused or failed (GetLastError says why).
HANDLE GateOpenNote(const char *path);

// GateEmptyFile - cuts an open note to nothing and leaves its position at the start.
bool GateEmptyFile(HANDLE file);

// GateTruncateFile - cuts path to length bytes; never lengthens it. True when cut.
bool GateTruncateFile(const char *path, uint32_t length);

// GateScheduleDeletion - asks the system to delete path at the next restart (the registry's pending
// list on Windows NT). True when asked.
bool GateScheduleDeletion(const char *path);

// Services and Program Manager (Windows only) -----------------------------------------------------

// GateRemoveService - asks the service manager to stop the service name and marks it for deletion.
// Nothing waits for it to stop; a manager or service that cannot be opened changes nothing.
void GateRemoveService(const char *name);

// GateSendProgramManagerCommand - sends a command as an execute transaction on conversation; a
// DeleteGroup command only for a group the log's icons name. True when the shell carried it out.
bool GateSendProgramManagerCommand(DWORD instance, HCONV conversation, const char *command, DWORD timeout);
#endif
