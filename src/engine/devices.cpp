#include "engine/devices.h"

#include <cstring>

#include "base/text.h"
#include "log/linereader.h"

namespace {
constexpr std::string_view kSectionHeader = "[386Enh]";
constexpr std::string_view kDeviceKey = "device=";

std::string_view SkipBlanks(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    line.remove_prefix(i);  // not substr: its range check would link exception code
    return line;
}

bool WriteAll(HFILE file, const char *bytes, size_t count) {
    if (count == 0) return true;
    return _lwrite(file, bytes, static_cast<UINT>(count)) == count;  // a short write is a failure
}
}  // namespace

std::string_view RelativeDeviceName(std::string_view devicePath, std::string_view systemDirectory) {
    if (!systemDirectory.empty() && StartsWithNoCase(devicePath, systemDirectory))
        devicePath.remove_prefix(systemDirectory.size());
    return devicePath;
}

bool IsDeviceLineToRemove(DeviceScan *scan, std::string_view line, std::string_view relativeName,
                          std::string_view fullPath) {
    std::string_view text = SkipBlanks(line);
    if (!scan->inSection) {
        scan->inSection = StartsWithNoCase(text, kSectionHeader);
        return false;
    }
    if (!text.empty() && text[0] == '[') {
        // Any header ends the section, a second [386Enh] too: it does not open the section again.
        scan->inSection = false;
        return false;
    }
    if (!StartsWithNoCase(text, kDeviceKey)) return false;
    std::string_view name = text;
    name.remove_prefix(kDeviceKey.size());
    if (name.empty()) return false;  // an empty entry names no driver
    return EqualsNoCase(name, relativeName) || EqualsNoCase(name, fullPath);
}

DeviceRewrite RewriteDeviceLines(HFILE source, HFILE target, std::string_view relativeName,
                                 std::string_view fullPath) {
    LONG size = _llseek(source, 0, FILE_END);
    if (size == HFILE_ERROR || _llseek(source, 0, FILE_BEGIN) != 0) return DEVICE_REWRITE_FAILED;
    ResetLineReader();
    DeviceScan scan = {false};
    bool changed = false;
    bool afterBreak = false;  // the previous line ended with CR, so its LF opens this read
    char line[DEVICE_LINE_SIZE];
    for (;;) {
        int32_t before = LineReaderOffset();
        int more = ReadLine(line, sizeof line, source, 1);
        size_t length = strlen(line);
        // The bytes this read took from the file, if every line break is CR LF: the LF of the
        // previous break, the text and its CR. Anything else (a lone CR or LF, a NUL, a cut line)
        // could not be written back as it was, and SYSTEM.INI must never lose a byte.
        size_t expected = (afterBreak ? 1 : 0) + length + (more ? 1 : 0);
        if (lineReader.lineCut || static_cast<size_t>(LineReaderOffset() - before) != expected)
            return DEVICE_REWRITE_FAILED;
        bool remove = IsDeviceLineToRemove(&scan, std::string_view(line, length), relativeName, fullPath);
        if (remove && !WriteAll(target, ";", 1)) return DEVICE_REWRITE_FAILED;
        if (!WriteAll(target, line, length)) return DEVICE_REWRITE_FAILED;
        changed = changed || remove;
        if (!more) break;
        if (!WriteAll(target, "\r\n", 2)) return DEVICE_REWRITE_FAILED;
        afterBreak = true;
    }
    // The line reader takes a failed read for the end of the file: only the whole file will do.
    if (LineReaderOffset() != size) return DEVICE_REWRITE_FAILED;
    return changed ? DEVICE_REWRITE_CHANGED : DEVICE_REWRITE_UNCHANGED;
}
