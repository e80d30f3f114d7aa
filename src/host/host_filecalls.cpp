// More file calls of the host layer, over the file root of host_files.cpp: the old-style _l file
// calls on POSIX descriptors, folders, deletion, attributes, the Windows and system directories
// and drive types.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {
char driveTypes[26];  // 0: not set by a test

// The file served from memory: one at a time, under a handle no descriptor reaches.
constexpr HFILE kServedHandle = 0x7FFF0000;
struct Served {
    std::string path;  // empty: none
    const char *data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool open = false;
} served;

bool MapFile(LPCSTR path, char (&host)[1024]) { return HostMapPath(path, host, sizeof host); }

bool IsFolder(const char *host) {
    struct stat info;
    return stat(host, &info) == 0 && S_ISDIR(info.st_mode);
}

int DriveIndex(char letter) {
    int i = (letter & ~0x20) - 'A';
    return i >= 0 && i < 26 ? i : -1;
}

// Copies text with the conventions of the directory calls: the length without the terminator,
// or the size needed with it when the buffer is too small.
UINT ReturnText(const char *text, LPSTR buffer, UINT size) {
    UINT length = static_cast<UINT>(strlen(text));
    if (!buffer || size <= length) return length + 1;
    memcpy(buffer, text, length + 1);
    return length;
}
}  // namespace

void HostServeFile(LPCSTR path, const void *data, size_t size) {
    served = Served{};
    if (!path) return;
    served.path = path;
    served.data = static_cast<const char *>(data);
    served.size = size;
}

HFILE _lopen(LPCSTR path, int mode) {
    if (path && !served.path.empty() && !served.open && (mode & 3) == OF_READ && lstrcmpiA(path, served.path.c_str()) == 0) {
        served.open = true;
        served.position = 0;
        return kServedHandle;
    }
    char host[1024];
    if (!MapFile(path, host) || IsFolder(host)) return HFILE_ERROR;
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd = open(host, flags | O_CLOEXEC);
    return fd < 0 ? HFILE_ERROR : fd;
}

HFILE _lcreat(LPCSTR path, int) {
    char host[1024];
    HostForgetLookups();
    if (!MapFile(path, host) || IsFolder(host)) return HFILE_ERROR;
    int fd = open(host, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? HFILE_ERROR : fd;
}

UINT _lread(HFILE file, void *buffer, UINT count) {
    if (file == kServedHandle && served.open) {
        size_t n = std::min<size_t>(count, served.size - served.position);
        if (n) memcpy(buffer, served.data + served.position, n);
        served.position += n;
        return static_cast<UINT>(n);
    }
    ssize_t n = read(file, buffer, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT count) {
    HostForgetLookups();  // the size changes
    ssize_t n = write(file, buffer, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    if (file == kServedHandle && served.open) {
        int64_t base = origin == FILE_END ? static_cast<int64_t>(served.size)
                       : origin == FILE_CURRENT ? static_cast<int64_t>(served.position) : 0;
        int64_t position = base + offset;
        if (position < 0 || position > 0x7fffffff) return HFILE_ERROR;
        served.position = std::min(static_cast<size_t>(position), served.size);
        return static_cast<LONG>(position);
    }
    int whence = origin == FILE_END ? SEEK_END : origin == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
    off_t position = lseek(file, offset, whence);
    // Positions beyond what a LONG holds do not occur in the files of the tests; refuse them.
    return position < 0 || position > 0x7fffffff ? HFILE_ERROR : static_cast<LONG>(position);
}

HFILE _lclose(HFILE file) {
    if (file == kServedHandle && served.open) {
        served.open = false;
        return 0;
    }
    return close(file) == 0 ? 0 : HFILE_ERROR;
}

BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES *) {
    char host[1024];
    HostForgetLookups();
    return MapFile(path, host) && mkdir(host, 0777) == 0;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    char host[1024];
    HostForgetLookups();
    return MapFile(path, host) && rmdir(host) == 0;
}

BOOL DeleteFileA(LPCSTR path) {
    char host[1024];
    HostForgetLookups();
    return MapFile(path, host) && !IsFolder(host) && unlink(host) == 0;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    char host[1024];
    struct stat info;
    HostForgetLookups();
    if (!MapFile(path, host) || stat(host, &info) != 0) return FALSE;
    if (S_ISDIR(info.st_mode)) return TRUE;
    mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (info.st_mode & ~0222u) : (info.st_mode | S_IWUSR);
    return chmod(host, mode) == 0;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return ReturnText("C:\\WINDOWS", buffer, size); }
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return ReturnText("C:\\WINDOWS\\SYSTEM32", buffer, size); }
DWORD GetTempPathA(DWORD size, LPSTR buffer) { return ReturnText("C:\\WINDOWS\\TEMP\\", buffer, size); }

// The stand-in machine's environment names no folder: its folders come from the shell's layout.
DWORD GetEnvironmentVariableA(LPCSTR, LPSTR buffer, DWORD size) {
    if (size) buffer[0] = '\0';
    return 0;
}

// A full path: a drive path as it is, a rooted one on the current drive, any other in the current
// directory. The "." and ".." that the system would also resolve are left to the caller.
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR *namePart) {
    std::string full = path ? path : "";
    bool drive = full.size() >= 2 && full[1] == ':';
    bool unc = full.size() >= 2 && (full[0] == '\\' || full[0] == '/') && (full[1] == '\\' || full[1] == '/');
    if (!drive && !unc) {
        char current[MAX_PATH];
        DWORD n = GetCurrentDirectoryA(sizeof current, current);
        if (n == 0 || n >= sizeof current) return 0;
        if (!full.empty() && (full[0] == '\\' || full[0] == '/')) full = std::string(current, 2) + full;
        else full = std::string(current) + (n > 3 ? "\\" : "") + full;
    }
    if (namePart) *namePart = nullptr;
    DWORD n = ReturnText(full.c_str(), buffer, size);
    if (namePart && n && n < size) {
        char *slash = strrchr(buffer, '\\');
        *namePart = slash && slash[1] ? slash + 1 : nullptr;
    }
    return n;
}

void HostSetDriveType(char letter, UINT type) {
    int i = DriveIndex(letter);
    if (i >= 0) driveTypes[i] = static_cast<char>(type + 1);
}

// C: is a fixed drive and the others are absent, unless a test says otherwise.
UINT GetDriveTypeA(LPCSTR path) {
    int i = path && path[0] && path[1] == ':' ? DriveIndex(path[0]) : -1;
    if (i < 0) return DRIVE_NO_ROOT_DIR;
    if (driveTypes[i]) return static_cast<UINT>(driveTypes[i] - 1);
    return i == 'C' - 'A' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}
