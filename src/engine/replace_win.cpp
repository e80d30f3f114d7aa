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

// Whether a line appended at the open file's end starts a line of its own: the file is empty or its
// last byte is a line feed. A file written by hand may end without one, and a line run on from
// its last line would be part of that line, not a request of its own.
static bool EndsAtLineStart(HFILE handle) {
    LONG size = _llseek(handle, 0, FILE_END);
    if (size <= 0) return true;
    char last = 0;
    bool read = _llseek(handle, size - 1, FILE_BEGIN) != HFILE_ERROR && _lread(handle, &last, 1) == 1;
    _llseek(handle, 0, FILE_END);
    return read && last == '\n';
}

// Appends text to the end of an existing file (after a line break when its last line has none), or
// creates the file with the section header first. False when nothing was written.
static bool AppendWininitLine(const char *file, const char *line) {
    char text[TEXT_SIZE + 32];
    HFILE handle = _lopen(file, OF_READWRITE);
    if (handle != HFILE_ERROR) {
        FormatText(text, sizeof text, "%s%s", EndsAtLineStart(handle) ? "" : "\r\n", line);
    } else {
        handle = _lcreat(file, 0);
        if (handle == HFILE_ERROR) return false;  // neither opened nor created: nothing is scheduled
        FormatText(text, sizeof text, "[rename]\r\n%s", line);
    }
    UINT length = static_cast<UINT>(strlen(text));
    bool written = _lwrite(handle, text, length) == length;
    _lclose(handle);
    return written;
}

// A "NUL=" line for path in WININIT.INI; false when nothing usable was written.
static bool AppendWininitDeletion(const char *path) {
    char file[TEXT_SIZE];
    char line[TEXT_SIZE + 16];
    // A path cut to fit would delete the wrong file: such a request is not made.
    if (!WininitPath(file) || !FormatText(line, sizeof line, "NUL=%s\r\n", path)) return false;
    return AppendWininitLine(file, line);
}

void DeleteAtRestart(const char *path) {
    if (runState.platform == PLATFORM_NT) {
        MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    AppendWininitDeletion(path);  // the result is not examined: the copy simply stays
}

bool ScheduleDeletionAtRestart(const char *path) {
    if (runState.platform == PLATFORM_NT) return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    char shortForm[TEXT_SIZE];
    if (!CopyText(shortForm, path) || !NormalizePath(shortForm, sizeof shortForm, false)) return false;
    return AppendWininitDeletion(shortForm);
}
