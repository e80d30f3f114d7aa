#include <windows.h>

#include <cstring>

#include "engine/files.h"
#include "base/paths.h"
#include "engine/replace.h"
#include "base/runstate.h"
#include "base/text.h"

// Asks the system to move the staged copy onto target during the next restart. The target still
// exists then, so the move must be allowed to replace it: without that both Windows NT and the
// other platforms' restart processing would keep the old file. Returns false when nothing usable
// is scheduled: the system refused, or a name would have had to be cut or left in long form.
static bool ScheduleReplacement(const char *staged, const char *target) {
    char stagedShort[TEXT_SIZE];
    char targetShort[TEXT_SIZE];
    // A target of 256 to 259 characters does not fit: a cut name would put the copy in the wrong place.
    if (!CopyText(stagedShort, staged) || !CopyText(targetShort, target)) return false;
    bool shortForms = NormalizePath(stagedShort, sizeof stagedShort, false);
    shortForms = NormalizePath(targetShort, sizeof targetShort, false) && shortForms;
    if (runState.platform == PLATFORM_NT) {
        // Refused, for one, without the rights to the pending operations.
        return MoveFileExA(stagedShort, target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
    }
    // The restart processing of the other platforms runs before long names exist.
    if (!shortForms) return false;
    if (!WritePrivateProfileStringA("rename", targetShort, stagedShort, "WININIT.INI")) return false;
    // Written through at once, so that a later direct append to the file cannot be overtaken. This
    // call reports failure whatever it does, so its result says nothing.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "WININIT.INI");
    return true;
}

bool MakeReplacementName(char *buffer, size_t size, const char *target) {
    return MakeReplacementNameWith(buffer, size, target, FileExists);
}

void CopyBackWith(const char *source, const char *target, bool (*schedule)(const char *staged, const char *target)) {
    if (CopyFileA(source, target, FALSE)) {
        RemoveInstalledFile(source);
        return;
    }
    char staged[TEXT_SIZE];
    // No free name (or a path too long for one) is handled like a failed copy: nothing is
    // scheduled and the backup stays where it is.
    if (!MakeReplacementName(staged, sizeof staged, target) || !CopyFileA(source, staged, FALSE)) {
        RemoveInstalledFile(target);
        return;
    }
    // The backup is deleted only once the replacement is scheduled: until then it is the only way
    // back. A schedule that failed is handled like a failed copy, and the staged copy, which nothing
    // would move, goes.
    if (!schedule(staged, target)) {
        RemoveInstalledFile(staged);
        RemoveInstalledFile(target);
        return;
    }
    runState.restartNeeded = 1;
    RemoveInstalledFile(source);
}

void CopyBack(const char *source, const char *target) { CopyBackWith(source, target, ScheduleReplacement); }

// The path of WININIT.INI in the Windows directory; false when it does not fit.
static bool WininitPath(char (&path)[TEXT_SIZE]) {
    UINT n = GetWindowsDirectoryA(path, sizeof path);
    if (n == 0 || n >= sizeof path) return false;
    if (path[n - 1] != '\\' && !AppendText(path, "\\")) return false;
    return AppendText(path, "WININIT.INI");
}

// Whether the open file ends in a line feed, or is empty: a line appended there stands on its own.
// A last byte that cannot be read counts as no line feed: an extra empty line harms no one.
static bool EndsWithLineBreak(HFILE handle) {
    LONG size = _llseek(handle, 0, FILE_END);
    if (size == 0) return true;
    char last = 0;
    return size > 0 && _llseek(handle, -1, FILE_END) == size - 1 && _lread(handle, &last, 1) == 1 && last == '\n';
}

// Appends text to the end of an existing file, or creates the file with the section header first.
// Another program's last line may lack its line break: without one put first, the appended line
// would be glued onto it, and both requests would be lost.
static void AppendWininitLine(const char *file, const char *line) {
    char text[TEXT_SIZE + 32];
    HFILE handle = _lopen(file, OF_READWRITE);
    if (handle != HFILE_ERROR) {
        bool breakFirst = !EndsWithLineBreak(handle);
        _llseek(handle, 0, FILE_END);
        FormatText(text, sizeof text, "%s%s", breakFirst ? "\r\n" : "", line);
    } else {
        handle = _lcreat(file, 0);
        if (handle == HFILE_ERROR) return;  // neither opened nor created: nothing is scheduled
        FormatText(text, sizeof text, "[rename]\r\n%s", line);
    }
    _lwrite(handle, text, static_cast<UINT>(strlen(text)));  // the result is not examined
    _lclose(handle);
}

void DeleteAtRestart(const char *path) {
    if (runState.platform == PLATFORM_NT) {
        MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    char file[TEXT_SIZE];
    char line[TEXT_SIZE + 16];
    // A path cut to fit would delete the wrong file: such a request is not made.
    if (!WininitPath(file) || !FormatText(line, sizeof line, "NUL=%s\r\n", path)) return;
    AppendWininitLine(file, line);
}
