#include "base/paths.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"

bool NameKeepsItsLetters(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    if (name.find_first_of("~/\\:*?\"<>|") != std::string_view::npos) return false;
    return NoCaseDigest(name) != 0;
}

bool IsEntryName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ') return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return name.find_first_of("/\\:*?\"<>|") == std::string_view::npos;
}

// The component of path that starts at at, and at moved past its backslash; false past the end.
static bool NextPart(std::string_view path, size_t &at, std::string_view &part) {
    if (at > path.size()) return false;
    size_t end = path.find('\\', at);
    if (end == std::string_view::npos) end = path.size();
    part = path.substr(at, end - at);
    at = end + 1;
    return true;
}

bool ShortFormMayBegin(std::string_view path, std::string_view text) {
    // A stored name holds no backslash, so the short form has as many as path.
    size_t backslashes = static_cast<size_t>(std::count(path.begin(), path.end(), '\\'));
    if (backslashes > static_cast<size_t>(std::count(text.begin(), text.end(), '\\'))) return false;
    // In the collation a plain text may equal one of other characters; its parts are then not
    // compared one by one.
    if (!NoCaseDigest(text)) return true;
    size_t inPath = 0;
    size_t inText = 0;
    std::string_view own;
    std::string_view other;
    while (NextPart(path, inPath, own) && NextPart(text, inText, other)) {
        if (NameKeepsItsLetters(own) && other.find('~') == std::string_view::npos && !EqualsNoCase(own, other))
            return false;
    }
    return true;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

const char *FileNamePart(const char *path) {
    const char *slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

char *FileNamePart(char *path) {
    return const_cast<char *>(FileNamePart(static_cast<const char *>(path)));
}

// Drops the directories between the first backslash and the first later one that brings the
// length to 32 or less, when that saves more than four characters.
static void ElideMiddle(char *copy) {
    size_t length = strlen(copy);
    char *first = strchr(copy, '\\');
    if (length <= 48 || !first) return;
    size_t s = static_cast<size_t>(first - copy);
    for (char *next = strchr(first + 1, '\\'); next; next = strchr(next + 1, '\\')) {
        size_t e = static_cast<size_t>(next - copy);
        if (length - (e - s) + 4 > 32) continue;
        if (e - s > 4) {
            // "\" + "..." + the text from the chosen backslash on; the result is shorter, so it fits.
            memmove(copy + s + 4, copy + e, length - e + 1);
            memcpy(copy + s + 1, "...", 3);
        }
        return;
    }
}

void ShortenPathForDisplay(char *buffer, size_t size, const char *path) {
    char copy[TEXT_SIZE];
    CopyText(copy, path);
    ElideMiddle(copy);
    if (strlen(copy) > 48) {
        copy[45] = '\0';
        AppendText(copy, "...");
    }
    AppendText(buffer, size, copy);
}
