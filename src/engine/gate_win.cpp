// The gate's calls that only Windows has: whole files, the restart lists, services and Program
// Manager.
#include <windows.h>
#include <ddeml.h>

#include <cstring>

#include "base/sizes.h"
#include "base/text.h"
#include "engine/gate.h"
#include "engine/guard.h"
#include "engine/report.h"

int GateRemoveFolderLink(const char *path) {
    // Only a link goes this way: removing it leaves what it points to untouched.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
    BOOL done = RemoveDirectoryA(path);
    ReportRemoval("remove folder link", path, done, done ? 0 : GetLastError());
    return done ? 0 : 1;
}

// "FROM -> TO" as the report names a move or a copy.
static void MoveText(char (&buffer)[2 * TEXT_SIZE + 8], const char *from, const char *to) {
    FormatText(buffer, sizeof buffer, "%s -> %s", from, to);
}

BOOL WINAPI GateMoveFile(LPCSTR from, LPCSTR to, DWORD flags) {
    bool atRestart = (flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    const char *action = !atRestart ? "move file" : to ? "replace at restart" : "delete at restart";
    char target[2 * TEXT_SIZE + 8];
    MoveText(target, from, to ? to : "");
    if (!to) CopyText(target, from);
    Guard guard = GuardOfFile(from);
    if (guard == GUARD_NONE && to) guard = GuardOfFile(to);
    if (guard != GUARD_NONE) {
        ReportRefused(action, target, guard);
        return FALSE;
    }
    // Without MOVEFILE_REPLACE_EXISTING an existing target stays, as MoveFileA leaves it.
    BOOL done = MoveFileExA(from, to, flags);
    if (done && atRestart)
        ReportItem(REPORT_SCHEDULED, action, target, "at the next restart");
    else
        ReportChange(action, target, done, done ? 0 : GetLastError());
    return done;
}

bool GateCopyFile(const char *from, const char *to) {
    char target[2 * TEXT_SIZE + 8];
    MoveText(target, from, to);
    if (Guard guard = GuardOfFile(to)) {
        ReportRefused("copy file", target, guard);
        return false;
    }
    bool done = CopyFileA(from, to, FALSE) != 0;
    ReportChange("copy file", target, done, done ? 0 : GetLastError());
    return done;
}

HFILE GateCreateFile(const char *path) {
    if (Guard guard = GuardOfFile(path)) {
        ReportRefused("write file", path, guard);
        return HFILE_ERROR;
    }
    HFILE file = _lcreat(path, 0);
    ReportChange("write file", path, file != HFILE_ERROR, file != HFILE_ERROR ? 0 : GetLastError());
    return file;
}

HFILE GateCreateStatusFile(const char *path) {
    if (Guard guard = GuardOfStatusFile(path)) {
        ReportRefused("write status file", path, guard);  // another program's file keeps its bytes
        return HFILE_ERROR;
    }
    return GateCreateFile(path);
}

HFILE GateOpenForWriting(const char *path) {
    if (Guard guard = GuardOfFile(path)) {
        ReportRefused("rewrite file", path, guard);
        return HFILE_ERROR;
    }
    HFILE file = _lopen(path, OF_READWRITE);
    ReportChange("rewrite file", path, file != HFILE_ERROR, file != HFILE_ERROR ? 0 : GetLastError());
    return file;
}

HANDLE GateCreateReport(const char *path) {
    if (GuardOfFile(path) != GUARD_NONE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Never over an existing file: the name is the caller's to choose anew.
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE GateOpenNote(const char *path) {
    if (GuardOfFile(path) != GUARD_NONE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool GateEmptyFile(HANDLE file) {
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file);
}

bool GateTruncateFile(const char *path, uint32_t length) {
    if (Guard guard = GuardOfFile(path)) {
        ReportRefused("cut file", path, guard);
        return false;
    }
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {  // a file that cannot be opened stays as it is
        ReportChange("cut file", path, false, GetLastError());
        return false;
    }
    // A file that is no longer than the cut (changed since it was read) is never lengthened.
    DWORD size = GetFileSize(file, nullptr);
    bool cut = size != INVALID_FILE_SIZE && length < size &&
               SetFilePointer(file, static_cast<LONG>(length), nullptr, FILE_BEGIN) == length && SetEndOfFile(file);
    DWORD error = cut ? 0 : GetLastError();
    CloseHandle(file);
    char where[32];
    FormatText(where, sizeof where, "to %u bytes", static_cast<unsigned>(length));
    if (cut) ReportItem(REPORT_DONE, "cut file", path, where);
    else ReportChange("cut file", path, false, error);
    return cut;
}

bool GateScheduleDeletion(const char *path) {
    if (Guard guard = GuardOfFile(path)) {
        ReportRefused("delete at restart", path, guard);
        return false;
    }
    bool done = MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    if (done) ReportItem(REPORT_SCHEDULED, "delete at restart", path, "at the next restart");
    else ReportChange("delete at restart", path, false, GetLastError());
    return done;
}

// Whether the service's program is a file the log installed; false when its configuration cannot
// be read.
static bool ServiceProgramIsInstalled(SC_HANDLE service) {
    union {
        QUERY_SERVICE_CONFIGA config;
        BYTE bytes[8192];  // the most the service manager gives for one configuration
    } buffer;
    DWORD needed = 0;
    if (!QueryServiceConfigA(service, &buffer.config, sizeof buffer, &needed)) return false;
    return buffer.config.lpBinaryPathName && GuardOfServiceProgram(buffer.config.lpBinaryPathName) == GUARD_NONE;
}

void GateRemoveService(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) {  // no rights to the service manager: the service stays
        ReportChange("delete service", name, false, GetLastError());
        return;
    }
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_STOP | SERVICE_QUERY_CONFIG | DELETE);
    if (!service) ReportRemoval("delete service", name, false, GetLastError());  // none: already gone
    bool installed = service && ServiceProgramIsInstalled(service);
    if (service && !installed) ReportRefused("delete service", name, GUARD_NOT_INSTALLED);
    if (installed) {
        SERVICE_STATUS status;
        // Neither result matters: a service that is not running cannot be stopped and is deleted
        // all the same, and the driver's pause after each service gives it time to stop.
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        BOOL done = DeleteService(service);
        ReportChange("delete service", name, done, done ? 0 : GetLastError());
    }
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

bool GateSendProgramManagerCommand(DWORD instance, HCONV conversation, const char *command, DWORD timeout) {
    if (Guard guard = GuardOfProgramManagerCommand(command)) {
        ReportRefused("Program Manager command", command, guard);
        return false;
    }
    DWORD length = static_cast<DWORD>(strlen(command) + 1);
    HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(const_cast<char *>(command)), length, 0,
                                        nullptr, 0, 0);
    // The transaction owns the data handle.
    bool done = data && DdeClientTransaction(reinterpret_cast<LPBYTE>(data), static_cast<DWORD>(-1), conversation,
                                             nullptr, 0, XTYP_EXECUTE, timeout, nullptr) != nullptr;
    ReportChange("Program Manager command", command, done, done ? 0 : DdeGetLastError(instance));
    return done;
}
