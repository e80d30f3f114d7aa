// The path utilities that only Windows has.
#include "base/paths.h"

#include "base/platform.h"
#include "base/runstate.h"
#include "base/text.h"

bool OwnProgramFile(char *buffer, size_t size) {
    if (size == 0) return false;
    DWORD limit = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD n = GetModuleFileNameA(nullptr, buffer, limit);
    // A result that fills the buffer means the path was cut; older systems then leave it unterminated.
    if (n == 0 || n >= limit) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// The stand-in when a test set one, otherwise what get says; a cut path would name another folder.
static bool DirectoryPath(char *buffer, size_t size, const char *standIn, UINT(WINAPI *get)(LPSTR, UINT)) {
    if (size == 0) return false;
    if (standIn) {
        if (CopyText(buffer, size, standIn)) return true;
        buffer[0] = '\0';
        return false;
    }
    UINT limit = size > MAXDWORD ? MAXDWORD : static_cast<UINT>(size);
    UINT n = get(buffer, limit);
    if (n == 0 || n >= limit) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool WindowsDirectoryPath(char *buffer, size_t size) {
    return DirectoryPath(buffer, size, runState.windowsDirectory, GetWindowsDirectoryA);
}

bool SystemDirectoryPath(char *buffer, size_t size) {
    return DirectoryPath(buffer, size, runState.systemDirectory, GetSystemDirectoryA);
}
