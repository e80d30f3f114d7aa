// The path utilities that only Windows has.
#include "base/paths.h"

#include "base/platform.h"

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
