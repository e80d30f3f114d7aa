// Handles of the host layer: a file or folder opened only to ask what it is, and the thread's
// last error, which these calls set as the system's do.
#include <errno.h>
#include <sys/stat.h>

#include "host/host.h"

namespace {

DWORD lastError;

// An open file: what stat said of it when it was opened.
struct HostFileHandle {
    struct stat information;
};

// The error the system gives for a path that cannot be opened, from the POSIX one.
DWORD ErrorOf(int error) {
    if (error == ENOENT) return ERROR_FILE_NOT_FOUND;
    if (error == ENOTDIR || error == ENAMETOOLONG) return ERROR_PATH_NOT_FOUND;
    return ERROR_ACCESS_DENIED;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

HANDLE CreateFileA(LPCSTR path, DWORD, DWORD, SECURITY_ATTRIBUTES *, DWORD disposition, DWORD, HANDLE) {
    char host[1024];
    if (disposition != OPEN_EXISTING) {  // the portable modules only open what is there
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (!HostMapPath(path, host, sizeof host)) {
        SetLastError(ERROR_BAD_NETPATH);  // no drive: a share, which the host has none of
        return INVALID_HANDLE_VALUE;
    }
    HostFileHandle *file = new HostFileHandle;
    if (stat(host, &file->information) != 0) {  // through every link, as the system opens a path
        SetLastError(ErrorOf(errno));
        delete file;
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION *information) {
    const struct stat &found = static_cast<HostFileHandle *>(handle)->information;
    *information = BY_HANDLE_FILE_INFORMATION{};
    information->dwFileAttributes = S_ISDIR(found.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    information->dwVolumeSerialNumber = static_cast<DWORD>(found.st_dev);
    information->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(found.st_ino) >> 32);
    information->nFileIndexLow = static_cast<DWORD>(found.st_ino);
    information->nNumberOfLinks = static_cast<DWORD>(found.st_nlink);
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    delete static_cast<HostFileHandle *>(handle);
    return TRUE;
}
