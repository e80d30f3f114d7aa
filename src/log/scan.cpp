// What the record readers share: reading the next line, taking a value, leaving a record out with
// its reason, and the small tests every record makes.
#include "log/scan.h"

#include <cstring>

#include "log/linereader.h"
#include "base/runstate.h"
#include "log/leftout.h"

bool NextLogLine(LogScan &scan) {
    // ReadLine returning 0 sets endOfLog; lineCut and lineJoined are copied from the shared
    // lineReader right after each read, so they always describe the line now in the buffer.
    scan.endOfLog = ReadLine(scan.line, sizeof scan.line, scan.file, 0) == 0;
    scan.lineCut = lineReader.lineCut;
    scan.lineJoined = lineReader.lineJoined;
    // The result follows the buffer, not endOfLog: any read that leaves the buffer empty gives
    // false.
    return scan.line[0] != '\0';
}

bool LineIs(const LogScan &scan, std::string_view keyword) { return StartsWithNoCase(scan.line, keyword); }

const char kJoinedLines[] = "lines end with LF alone here: the reader reads them as one line, and the log stays";

// A line that holds several lines of the log: the record is left out, and the log stays for it.
static bool LeaveOutJoined(LogScan &scan) {
    // Setting recordLeftUndone keeps the log in place; the result is always false, since LeaveOut
    // returns false.
    runState.recordLeftUndone = 1;
    return LeaveOut(scan, kJoinedLines);
}

const char kIndentedFollowUp[] = "a follow-up line has blanks before its keyword: the record would be read without it";

bool FollowUpIs(LogScan &scan, std::string_view keyword) {
    // A matching keyword gives true unless the line was joined; then the record is left out and
    // the result is false.
    if (LineIs(scan, keyword)) return !scan.lineJoined || LeaveOutJoined(scan);
    const char *text = scan.line;
    // Only a line that begins with a blank or tab can be an indented follow-up; any other
    // non-matching line gives false without leaving the record out.
    if (*text != ' ' && *text != '\t') return false;
    while (*text == ' ' || *text == '\t') text++;
    for (std::string_view each : kFollowUpKeywords)
        if (StartsWithNoCase(text, each)) return LeaveOut(scan, kIndentedFollowUp);
    return false;
}

const char kValueTooLong[] = "a value is too long for its field";
const char kLineTooLong[] = "a line is too long for the line buffer";
const char kWholeRoot[] = "the tree key is empty or begins with a backslash: it names a whole root";
const char kOldValueTooLong[] = "the old value strings are too long for their 2048 bytes";
const char kNotAbsolute[] = "the path is not absolute: it would name a place under the current directory";
const char kListFull[] = "its list is full (4096 records): the log is kept for what stays undone";
const char kReadStopped[] = "a line begins with a NUL byte: the log is read no further and is kept";

bool IsAbsolutePath(const char *path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };  // the system takes either
    // Two leading separators count as absolute, so a network path or a device-namespace path
    // passes this test.
    if (separator(path[0]) && separator(path[1])) return true;
    // OR-ing 0x20 folds an upper-case ASCII letter to lower case, so both 'C' and 'c' pass the
    // range test below.
    char letter = static_cast<char>(path[0] | 0x20);
    // path[1] is tested before path[2], so a one-character path stops at its terminator and
    // nothing past it is read.
    return letter >= 'a' && letter <= 'z' && path[1] == ':' && separator(path[2]);
}
const char kSharedPlace[] = "a place all programs share: a root, a system or shell folder, or a parent of one";
const char kSharedKey[] = "a registry key all programs share: a whole root, a top key or a shared key";
const char kDeviceNamespace[] = "a path in the device namespace (\\\\.\\ or \\\\?\\): it names no place to remove";
const char kFileGone[] = "the file does not exist on this machine";
const char kRemovableDrive[] = "the path is on a removable drive A: or B:";
const char kOverwriteNotCounted[] = "an overwritten file without a backup that no shared counter names: it stays";
const char kEditWithoutBackup[] = "an edited file without its Backup Copy line";
const char kEntryWithoutValue[] = "the INI entry has no value on this machine (or its file is gone)";
const char kNotAbsoluteFolder[] = "the folder is not an absolute path (C:\\... or \\\\server\\...) or is a bare drive";
const char kWildcardFolder[] = "the folder holds a wildcard (* or ?): it names no single folder to remove";

namespace {
// The reasons for a missing follow-up line, one per line a record requires.
struct MissingLine {
    std::string_view keyword;
    const char *reason;
};
constexpr MissingLine kMissingLines[] = {
    {keyword::iniFile, "the INI File line is missing"},
    {keyword::iniSect, "the INI Sect line is missing"},
    {keyword::iniItem, "the INI Item line is missing"},
    {keyword::iniVal, "the INI Val line is missing"},
    {keyword::regVal, "the RegDB Val line is missing"},
    {keyword::iconName, "the Icon Name line is missing"},
    {keyword::iconCmd, "the Icon Cmd line is missing"},
};
}  // namespace

bool LeaveOutMissing(LogScan &scan, std::string_view keyword) {
    for (const MissingLine &line : kMissingLines) {
        if (line.keyword == keyword) return LeaveOut(scan, line.reason);
    }
    // A keyword with no entry in kMissingLines gets this general reason.
    return LeaveOut(scan, "a follow-up line is missing");
}

// Optional hook for left-out records; while it is null, LeaveOut only marks the record.
void (*leftOutRecordNote)(const LeftOutRecord &record);

bool LeaveOut(LogScan &scan, const char *reason) {
    // Only the first reason for a record is noted; later calls return false without a note until
    // recordLeftOut is cleared.
    if (scan.recordLeftOut) return false;
    scan.recordLeftOut = true;
    if (leftOutRecordNote) leftOutRecordNote(LeftOutRecord{scan.recordOffset, scan.recordKeyword, reason, lineReader.lineStart});
    return false;
}

bool LineWhole(LogScan &scan) {
    // Joined is tested before cut, so a line that is both gets the joined reason, and the log
    // stays.
    if (scan.lineJoined) return LeaveOutJoined(scan);
    return !scan.lineCut || LeaveOut(scan, kLineTooLong);
}

bool TakeValue(LogScan &scan, std::string_view keyword, char *field, size_t size) {
    // A cut value would name another file, key or entry: never act on it.
    if (!LineWhole(scan)) return false;
    // A false result from CopyText means the value did not fit its field.
    return CopyText(field, size, ValueAt(scan, keyword.size())) || LeaveOut(scan, kValueTooLong);
}

const char *ValueAt(const LogScan &scan, size_t offset) {
    size_t length = strlen(scan.line);
    // An offset past the end gives the terminator, an empty value: for the 8-character line "INI
    // Val:" and offset 9, the result is "".
    return offset <= length ? scan.line + offset : scan.line + length;
}


bool OnRemovableDrive(const LogScan &scan, const char *path) {
    if (StartsWithNoCase(path, "A:")) return scan.driveARemovable;
    if (StartsWithNoCase(path, "B:")) return scan.driveBRemovable;
    return false;
}

void ConvertIfOem(const LogScan &scan, char *text) {
    // The text is converted in place, so its buffer is both source and destination.
    if (!scan.sectionIsAnsi) OemToCharA(text, text);
}

int32_t ReadDecimal(const char *text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        // Digits stop adding once value passes INT32_MAX, so the int64 stays bounded.
        // "-2147483648" ends at 2147483648, which negates to exactly INT32_MIN; longer runs are
        // clamped below.
        if (value <= INT32_MAX) value = value * 10 + (*text - '0');  // saturates, never overflows
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}
