#include <windows.h>

#include <cstring>

#include "engine/files.h"
#include "base/paths.h"
#include "engine/replace.h"
#include "base/runstate.h"
#include "base/text.h"
#include "engine/gate.h"
#include "engine/report.h"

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
        return GateMoveFile(stagedShort, target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
    }
    // The restart processing of the other platforms runs before long names exist.
    if (!shortForms) return false;
    if (!GateWriteProfileString("rename", targetShort, stagedShort, "WININIT.INI")) return false;
    // Written through at once, so that a later direct append to the file cannot be overtaken. This
    // call reports failure whatever it does, so its result says nothing.
    GateWriteProfileString(nullptr, nullptr, nullptr, "WININIT.INI");
    return true;
}

bool MakeReplacementName(char *buffer, size_t size, const char *target) {
    return MakeReplacementNameWith(buffer, size, target, FileExists);
}

// Moves the whole staged copy into target's place. A read-only target is made writable for the
// move (the copy brings the backup's own attributes) and keeps its attributes when the move fails.
static bool ReplaceWithStaged(const char *staged, const char *target) {
    DWORD attributes = GetFileAttributesA(target);
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) GateSetAttributes(target, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (GateMoveFile(staged, target, MOVEFILE_REPLACE_EXISTING)) return true;
    if (readOnly) GateSetAttributes(target, attributes);
    return false;
}

// The name a backup is copied to beside its target before it takes the target's place: always the
// same for a target, so that a run started again after one stopped mid-copy writes over what that
// run left instead of leaving it beside the file. False when it does not fit.
static bool MakeStagedName(char (&staged)[TEXT_SIZE], const char *target) {
    return CopyText(staged, target) && AppendText(staged, kStagedSuffix);
}

// Leaves the staged copy for the next restart under a replacement name; false when nothing usable
// is scheduled, the copy then gone.
static bool StageForRestart(const char *staged, const char *target,
                            bool (*schedule)(const char *staged, const char *target)) {
    char replacement[TEXT_SIZE];
    if (MakeReplacementName(replacement, sizeof replacement, target) && GateMoveFile(staged, replacement, 0)) {
        if (schedule(replacement, target)) return true;
        RemoveInstalledFile(replacement);  // nothing would move it
        return false;
    }
    RemoveInstalledFile(staged);
    return false;
}

// The report's line for the file as a whole, after the steps the gate reported one by one.
static bool ReportRestore(ReportResult result, const char *target, const char *detail) {
    ReportItem(result, "restore file", target, detail);
    return result != REPORT_FAILED;
}

bool CopyBackWith(const char *source, const char *target, bool (*schedule)(const char *staged, const char *target),
                  void (*putBack)(const char *target)) {
    char staged[TEXT_SIZE];
    // A path too long leaves everything as it was.
    if (!MakeStagedName(staged, target)) return ReportRestore(REPORT_FAILED, target, "the path is too long");
    if (FileExists(staged)) RemoveFileEvenReadOnly(staged);  // left by a run stopped mid-copy
    // Copied beside the target first: a copy that stops short (a full drive) must never take the
    // installed file's place, and the part it wrote goes.
    if (!GateCopyFile(source, staged)) {
        RemoveFileEvenReadOnly(staged);
        return ReportRestore(REPORT_FAILED, target, "the backup could not be copied beside it");
    }
    bool atRestart = !ReplaceWithStaged(staged, target);
    if (atRestart) {
        // In use: the copy waits for the restart. The backup is deleted only once the replacement is
        // scheduled: until then it is the only way back.
        if (!StageForRestart(staged, target, schedule))
            return ReportRestore(REPORT_FAILED, target, "in use, and no replacement at restart could be scheduled");
        runState.restartNeeded = 1;
    }
    if (putBack) putBack(target);
    RemoveInstalledFile(source);
    if (atRestart) return ReportRestore(REPORT_SCHEDULED, target, "in use: its backup takes its place at the next restart");
    return ReportRestore(REPORT_DONE, target, "from its backup");
}

bool CopyBack(const char *source, const char *target) { return CopyBackWith(source, target, ScheduleReplacement); }

bool CopyBackNoted(const char *source, const char *target, void (*putBack)(const char *target)) {
    return CopyBackWith(source, target, ScheduleReplacement, putBack);
}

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
    if (size == 0) return true;
    if (size < 0) return false;  // unknown: an extra empty line harms no one
    char last = 0;
    bool read = _llseek(handle, size - 1, FILE_BEGIN) != HFILE_ERROR && _lread(handle, &last, 1) == 1;
    _llseek(handle, 0, FILE_END);
    return read && last == '\n';
}

// Appends text to the end of an existing file (after a line break when its last line has none), or
// creates the file with the section header first. False when nothing was written.
static bool AppendWininitLine(const char *file, const char *line) {
    char text[TEXT_SIZE + 32];
    HFILE handle = GateOpenForWriting(file);
    if (handle != HFILE_ERROR) {
        FormatText(text, sizeof text, "%s%s", EndsAtLineStart(handle) ? "" : "\r\n", line);
    } else {
        handle = GateCreateFile(file);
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
        GateScheduleDeletion(path);
        return;
    }
    AppendWininitDeletion(path);  // the result is not examined: the copy simply stays
}

bool ScheduleDeletionAtRestart(const char *path) {
    if (runState.platform == PLATFORM_NT) return GateScheduleDeletion(path);
    char shortForm[TEXT_SIZE];
    if (!CopyText(shortForm, path) || !NormalizePath(shortForm, sizeof shortForm, false)) return false;
    return AppendWininitDeletion(shortForm);
}
