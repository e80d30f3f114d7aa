// The gate's calls that only Windows has: whole files, the restart lists, services and Program
// Manager.
#include <windows.h>
#include <ddeml.h>

#include <cstring>

#include "base/text.h"
#include "engine/gate.h"
#include "engine/guard.h"

int GateRemoveFolderLink(const char *path) {
    // Only a link goes this way: removing it leaves what it points to untouched.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
    return RemoveDirectoryA(path) ? 0 : 1;
}

BOOL WINAPI GateMoveFile(LPCSTR from, LPCSTR to, DWORD flags) {
    if (GuardOfFile(from) != GUARD_NONE || (to && GuardOfFile(to) != GUARD_NONE)) return FALSE;
    // Without MOVEFILE_REPLACE_EXISTING an existing target stays, as MoveFileA leaves it.
    return MoveFileExA(from, to, flags);
}

bool GateCopyFile(const char *from, const char *to) {
    if (GuardOfFile(to) != GUARD_NONE) return false;
    return CopyFileA(from, to, FALSE) != 0;
}

HFILE GateCreateFile(const char *path) {
    if (GuardOfFile(path) != GUARD_NONE) return HFILE_ERROR;
    return _lcreat(path, 0);
}

HFILE GateCreateStatusFile(const char *path) {
    if (GuardOfStatusFile(path) != GUARD_NONE) return HFILE_ERROR;  // another program's file keeps its bytes
    return GateCreateFile(path);
}

HFILE GateOpenForWriting(const char *path) {
    if (GuardOfFile(path) != GUARD_NONE) return HFILE_ERROR;
    return _lopen(path, OF_READWRITE);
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
    if (GuardOfFile(path) != GUARD_NONE) return false;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;  // a file that cannot be opened stays as it is
    // A file that is no longer than the cut (changed since it was read) is never lengthened.
    DWORD size = GetFileSize(file, nullptr);
    bool cut = size != INVALID_FILE_SIZE && length < size &&
               SetFilePointer(file, static_cast<LONG>(length), nullptr, FILE_BEGIN) == length && SetEndOfFile(file);
    CloseHandle(file);
    return cut;
}

bool GateScheduleDeletion(const char *path) {
    if (GuardOfFile(path) != GUARD_NONE) return false;
    return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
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
    if (!manager) return;  // no rights to the service manager: the service stays
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_STOP | SERVICE_QUERY_CONFIG | DELETE);
    if (service && ServiceProgramIsInstalled(service)) {
        SERVICE_STATUS status;
        // Neither result matters: a service that is not running cannot be stopped and is deleted
        // all the same, and the driver's pause after each service gives it time to stop.
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        DeleteService(service);
    }
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

bool GateSendProgramManagerCommand(DWORD instance, HCONV conversation, const char *command, DWORD timeout) {
    if (GuardOfProgramManagerCommand(command) != GUARD_NONE) return false;
    DWORD length = static_cast<DWORD>(strlen(command) + 1);
    HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(const_cast<char *>(command)), length, 0,
                                        nullptr, 0, 0);
    if (!data) return false;
    // The transaction owns the data handle.
    return DdeClientTransaction(reinterpret_cast<LPBYTE>(data), static_cast<DWORD>(-1), conversation, nullptr, 0,
                                XTYP_EXECUTE, timeout, nullptr) != nullptr;
}
