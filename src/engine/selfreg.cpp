#include "engine/selfreg.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/platform.h"
#include "base/text.h"

namespace {
constexpr LONG kHeaderOffsetField = 60;  // where an MZ header keeps the offset of the new header

// Reads exactly count bytes at offset; a short read is a failure.
bool ReadAt(HFILE file, LONG offset, unsigned char *buffer, UINT count) {
    return _llseek(file, offset, FILE_BEGIN) == offset && _lread(file, buffer, count) == count;
}

bool IsSignature(const unsigned char *bytes, char first, char second) {
    return bytes[0] == static_cast<unsigned char>(first) && bytes[1] == static_cast<unsigned char>(second);
}
}  // namespace

bool IsWin32Image(const char *path) {
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return false;
    unsigned char bytes[4];
    bool image = false;
    if (ReadAt(file, 0, bytes, 2) && IsSignature(bytes, 'M', 'Z') && ReadAt(file, kHeaderOffsetField, bytes, 4)) {
        uint32_t offset = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        // An offset beyond what a file position holds, or beyond the end, points at no header.
        image = offset <= 0x7fffffff && ReadAt(file, static_cast<LONG>(offset), bytes, 2) &&
                IsSignature(bytes, 'P', 'E');
    }
    _lclose(file);
    return image;
}

bool IsExecutablePath(const char *path) {
    size_t length = strlen(path);
    return length >= 3 && EqualsNoCase(path + length - 3, "EXE");
}

bool MakeRegistrationCommand(char *buffer, size_t size, const char *shortPath, bool registration) {
    const char *format = strchr(shortPath, ' ') ? "\"%s\" %s" : "%s %s";
    return FormatText(buffer, size, format, shortPath, registration ? "/REGSERVER" : "/UNREGSERVER");
}

bool FileDirectory(char *buffer, size_t size, const char *path) {
    const char *lastBackslash = strrchr(path, '\\');
    size_t length = lastBackslash ? static_cast<size_t>(lastBackslash - path) : strlen(path);
    // "C:" alone would name the drive's current directory, not its root.
    if (length == 2 && path[1] == ':' && lastBackslash) length = 3;
    return CopyText(buffer, size, std::string_view(path, length));
}

bool DriveRoot(char *buffer, size_t size, const char *path) {
    if (path[0] && path[1] == ':' && path[2] == '\\') return CopyText(buffer, size, std::string_view(path, 3));
    if (path[0] != '\\' || path[1] != '\\') return false;
    // \\server\share\: the root ends at the backslash after the share name, or is the whole path.
    const char *server = strchr(path + 2, '\\');
    if (!server || server == path + 2 || !server[1]) return false;
    const char *share = strchr(server + 1, '\\');
    if (!share) return CopyText(buffer, size, path) && AppendText(buffer, size, "\\");
    return CopyText(buffer, size, std::string_view(path, static_cast<size_t>(share - path + 1)));
}
