// The records about INI files: files the installation created and entries it changed.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/text.h"
#include "log/model.h"
#include "log/scan.h"

// ---------------------------------------------------------------------------------------------
// INI files and entries

// Whether an INI line starts another INI record: its fifth letter, compared with its case, is the
// upper-case initial of "INI File: " or "INI New: ".
static bool StartsIniRecord(const char *line) { return line[4] == 'F' || line[4] == 'N'; }

// The INI lines that describe a created file are not entries to restore: skip them up to the
// next line that is not an INI line, or that starts another INI record.
static void SkipCreatedIniLines(LogScan &scan) {
    for (;;) {
        NextLogLine(scan);
        if (!LineIs(scan, keyword::iniAny) || StartsIniRecord(scan.line)) break;
    }
    KeepForMainLoop(scan);
}

void ReadIniNewRecord(LogScan &scan) {
    NextLogLine(scan);
    if (!FollowUpIs(scan, keyword::iniFile)) return LeaveOutMissing(scan, keyword::iniFile), KeepForMainLoop(scan);
    char path[PATH_SIZE];
    bool whole = TakeValue(scan, keyword::iniFile, path);
    ConvertIfOem(scan, path);
    if (whole && !IsAbsolutePath(path)) whole = LeaveOut(scan, kNotAbsolute);
    if (whole && OnRemovableDrive(scan, path)) LeaveOut(scan, kRemovableDrive);
    else if (whole && !FileExists(path)) LeaveOut(scan, kFileGone);
    else if (whole) {
        Found<IniFileItem> found = FindOrAppendPath(IniFileList, readerIndexes.iniFiles, path);
        if (found.isNew && found.item) CopyText(found.item->path, path);
        if (found.item) found.item->index = CurrentSection();
    }
    SkipCreatedIniLines(scan);
}

// Reads the section, key, value and old value lines of a changed INI entry into item. Returns
// false when the entry is not to be kept; the line in the buffer is then a look-ahead line,
// except after an entry on a removable drive, whose next line goes with it.
static bool ReadIniEntry(LogScan &scan, IniEditItem &item) {
    NextLogLine(scan);
    if (OnRemovableDrive(scan, item.file)) return LeaveOut(scan, kRemovableDrive);
    if (!FollowUpIs(scan, keyword::iniSect)) return KeepForMainLoop(scan), LeaveOutMissing(scan, keyword::iniSect);
    TakeValue(scan, keyword::iniSect, item.section);
    NextLogLine(scan);
    if (!FollowUpIs(scan, keyword::iniItem)) return KeepForMainLoop(scan), LeaveOutMissing(scan, keyword::iniItem);
    TakeValue(scan, keyword::iniItem, item.key);
    NextLogLine(scan);
    char present[TEXT_SIZE];
    GetPrivateProfileStringA(item.section, item.key, "", present, sizeof present, item.file);
    // An entry that no longer has a value is never offered.
    if (!FollowUpIs(scan, keyword::iniVal)) return KeepForMainLoop(scan), LeaveOutMissing(scan, keyword::iniVal);
    if (present[0] == '\0') return KeepForMainLoop(scan), LeaveOut(scan, kEntryWithoutValue);
    NextLogLine(scan);
    if (FollowUpIs(scan, keyword::iniOld)) {
        TakeValue(scan, keyword::iniOld, item.oldValue);  // too long: restoring would write another value
    } else {
        KeepForMainLoop(scan);  // no old value: the entry did not exist before
    }
    CopyText(item.rollbackValue, item.oldValue);
    return true;
}

void ReadIniFileRecord(LogScan &scan) {
    static IniEditItem entry;  // 1.8 KB: kept off the stack
    entry = IniEditItem{};
    TakeValue(scan, keyword::iniFile, entry.file);
    ConvertIfOem(scan, entry.file);
    entry.index = CurrentSection();
    // The profile calls take a bare name from the Windows folder, the existence check from the
    // current one: a relative name is no file the uninstall can know. Its lines are still read.
    if (!IsAbsolutePath(entry.file)) LeaveOut(scan, kNotAbsolute);
    if (!ReadIniEntry(scan, entry) || scan.recordLeftOut) return;
    uint32_t digest = KeyDigest({entry.file, entry.section, entry.key});
    Found<IniEditItem> found =
        FindOrAppendIndexed(IniEditList, readerIndexes.iniEdits, digest, [](const IniEditItem &earlier) {
            return EqualsNoCase(earlier.file, entry.file) && EqualsNoCase(earlier.section, entry.section) &&
                   EqualsNoCase(earlier.key, entry.key);
        });
    if (!found.item) return;
    if (found.isNew) {
        *found.item = entry;
        return;
    }
    // A repeat keeps the first old value; the rollback value and the index follow the latest
    // installation, so that a rollback of it restores the entry.
    CopyText(found.item->rollbackValue, entry.rollbackValue);
    found.item->index = entry.index;
}

