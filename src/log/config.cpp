// The install log's configuration records: INI files and entries, registry trees, keys and
// values, Program Manager icons, programs to run, services and the database sub-system.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "log/model.h"
#include "log/scan.h"
#include "base/text.h"

// ---------------------------------------------------------------------------------------------
// INI files and entries

// Leaves the line in the buffer to the main loop.
static void KeepForMainLoop(LogScan &scan) { scan.lookAhead = true; }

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
    if (!LineIs(scan, keyword::iniFile)) return LeaveOutMissing(scan, keyword::iniFile), KeepForMainLoop(scan);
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
    if (!LineIs(scan, keyword::iniSect)) return KeepForMainLoop(scan), LeaveOutMissing(scan, keyword::iniSect);
    TakeValue(scan, keyword::iniSect, item.section);
    NextLogLine(scan);
    if (!LineIs(scan, keyword::iniItem)) return KeepForMainLoop(scan), LeaveOutMissing(scan, keyword::iniItem);
    TakeValue(scan, keyword::iniItem, item.key);
    NextLogLine(scan);
    char present[TEXT_SIZE];
    GetPrivateProfileStringA(item.section, item.key, "", present, sizeof present, item.file);
    // An entry that no longer has a value is never offered.
    if (!LineIs(scan, keyword::iniVal)) return KeepForMainLoop(scan), LeaveOutMissing(scan, keyword::iniVal);
    if (present[0] == '\0') return KeepForMainLoop(scan), LeaveOut(scan, kEntryWithoutValue);
    NextLogLine(scan);
    if (LineIs(scan, keyword::iniOld)) {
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

// ---------------------------------------------------------------------------------------------
// Registry

void ReadRegTreeRecord(LogScan &scan) {
    char key[TEXT_SIZE];
    TakeValue(scan, keyword::regTree, key);
    // An empty key, or one that begins with a backslash, names a whole root: such a tree is never
    // offered, as removing it would empty the root.
    if (key[0] == '\0' || key[0] == '\\') LeaveOut(scan, kWholeRoot);
    int32_t root = 0;
    NextLogLine(scan);
    if (LineIs(scan, keyword::regRoot)) {
        if (LineWhole(scan)) root = ReadDecimal(ValueAt(scan, keyword::regRoot.size()));
        NextLogLine(scan);
    }
    KeepForMainLoop(scan);
    // "Software", "Software\Microsoft", a Run key: every program's keys live below it.
    if (!scan.recordLeftOut && IsSharedRegistryKey(root, key)) LeaveOut(scan, kSharedKey);
    if (scan.recordLeftOut) return;
    uint32_t digest = KeyDigest({key}, {root});
    Found<RegTreeItem> found = FindOrAppendIndexed(
        RegTreeList, readerIndexes.regTrees, digest,
        [root, &key](const RegTreeItem &item) { return item.root == root && EqualsNoCase(item.key, key); });
    if (!found.item) return;
    if (found.isNew) {
        CopyText(found.item->key, key);
        found.item->root = root;
    }
    found.item->index = CurrentSection();
}

// Appends one old-value string to a list of NUL-terminated strings. False, leaving the list as it
// was, when the string, its terminator and the byte that closes the list do not fit: a value cut
// short would be written back as other data.
static bool AppendOldValue(char (&list)[OLD_VALUE_SIZE], size_t &used, const char *value) {
    size_t n = strlen(value);
    if (used + n + 2 > sizeof list) return false;
    memcpy(list + used, value, n + 1);
    used += n + 1;
    return true;
}

static void ReadOldValues(LogScan &scan, RegEditItem &item) {
    size_t used = 0;
    while (LineIs(scan, keyword::regOld)) {
        if (LineWhole(scan) && !AppendOldValue(item.oldValue, used, ValueAt(scan, keyword::regOld.size())))
            LeaveOut(scan, kOldValueTooLong);
        NextLogLine(scan);
    }
    item.oldValue[used] = '\0';
    KeepForMainLoop(scan);
    memcpy(item.rollbackValue, item.oldValue, sizeof item.rollbackValue);
}

static void StoreCreatedKey(const RegEditItem &found) {
    uint32_t digest = KeyDigest({found.key, found.valueName}, {found.root});
    Found<RegKeyItem> key =
        FindOrAppendIndexed(RegKeyList, readerIndexes.regKeys, digest, [&found](const RegKeyItem &item) {
            return item.root == found.root && EqualsNoCase(item.key, found.key) &&
                   EqualsNoCase(item.valueName, found.valueName);
        });
    if (!key.item) return;
    if (key.isNew) {
        CopyText(key.item->key, found.key);
        CopyText(key.item->valueName, found.valueName);
        key.item->root = found.root;
    }
    key.item->index = found.index;
}

static void StoreChangedValue(const RegEditItem &found) {
    uint32_t digest = KeyDigest({found.key, found.valueName}, {found.root, found.type});
    Found<RegEditItem> value =
        FindOrAppendIndexed(RegEditList, readerIndexes.regEdits, digest, [&found](const RegEditItem &item) {
            return item.root == found.root && item.type == found.type && EqualsNoCase(item.key, found.key) &&
                   EqualsNoCase(item.valueName, found.valueName);
        });
    if (!value.item) return;
    if (value.isNew) {
        *value.item = found;
        return;
    }
    memcpy(value.item->rollbackValue, found.oldValue, sizeof value.item->rollbackValue);
    value.item->index = found.index;
}

void ReadRegKeyRecord(LogScan &scan) {
    static RegEditItem found;  // 4.6 KB: kept off the stack
    found = RegEditItem{};
    TakeValue(scan, keyword::regKey, found.key);
    found.index = CurrentSection();
    NextLogLine(scan);
    if (!LineIs(scan, keyword::regVal)) return LeaveOutMissing(scan, keyword::regVal), KeepForMainLoop(scan);
    NextLogLine(scan);
    // Name, type and root, each optional, only in this order.
    if (LineIs(scan, keyword::regName)) {
        TakeValue(scan, keyword::regName, found.valueName);
        NextLogLine(scan);
    }
    if (LineIs(scan, keyword::regType)) {
        if (LineWhole(scan)) found.type = ReadDecimal(ValueAt(scan, keyword::regType.size()));
        NextLogLine(scan);
    }
    if (LineIs(scan, keyword::regRoot)) {
        if (LineWhole(scan)) found.root = ReadDecimal(ValueAt(scan, keyword::regRoot.size()));
        NextLogLine(scan);
    }
    if (!LineIs(scan, keyword::regOld)) {
        KeepForMainLoop(scan);
        if (scan.recordLeftOut) return;  // a cut name must not become the key itself
        return StoreCreatedKey(found);   // no old value: the installation created it
    }
    ReadOldValues(scan, found);
    // A value whose old data cannot be kept whole is neither written back nor taken for created:
    // the uninstall leaves it as it is.
    if (scan.recordLeftOut) return;
    StoreChangedValue(found);
}

// ---------------------------------------------------------------------------------------------
// Icons, programs, services, sub-system

void ReadIconRecord(LogScan &scan) {
    char group[TEXT_SIZE];
    char name[TEXT_SIZE];
    char command[TEXT_SIZE];
    TakeValue(scan, keyword::iconGroup, group);
    NextLogLine(scan);
    if (!LineIs(scan, keyword::iconName)) return LeaveOutMissing(scan, keyword::iconName), KeepForMainLoop(scan);
    TakeValue(scan, keyword::iconName, name);
    NextLogLine(scan);
    if (!LineIs(scan, keyword::iconCmd)) return LeaveOutMissing(scan, keyword::iconCmd), KeepForMainLoop(scan);
    if (!TakeValue(scan, keyword::iconCmd, command) || scan.recordLeftOut) return;
    uint32_t digest = KeyDigest({group, name});
    Found<IconItem> found =
        FindOrAppendIndexed(IconList, readerIndexes.icons, digest, [&group, &name](const IconItem &item) {
            return EqualsNoCase(item.group, group) && EqualsNoCase(item.name, name);
        });
    if (!found.item) return;
    CopyText(found.item->command, command);
    if (!found.isNew) return;  // a repeat keeps the index of the first record
    CopyText(found.item->group, group);
    CopyText(found.item->name, name);
    found.item->index = CurrentSection();
}

// The two program keywords are told apart by their tenth letter, compared with its case: a
// lower-case r ("Execute Program: ") or anything else ("Execute Path: ").
static std::string_view ProgramKeywordOf(const char *line) {
    return line[9] == 'r' ? keyword::executeProgram : keyword::executePath;
}

void ReadProgramRecord(LogScan &scan) {
    char command[PATH_SIZE];
    if (!TakeValue(scan, ProgramKeywordOf(scan.line), command)) return;
    uint32_t digest = NoCaseDigest(command);
    if (ProgramItem *item =
            FindIndexed(ProgramList, readerIndexes.programs, digest,
                        [&command](const ProgramItem &each) { return EqualsNoCase(each.program, command); })) {
        item->index = CurrentSection();
        return;  // a repeat keeps the display name of the first record
    }
    char name[TEXT_SIZE] = "";
    NextLogLine(scan);
    if (LineIs(scan, keyword::executeName)) {
        TakeValue(scan, keyword::executeName, name);
    } else {
        KeepForMainLoop(scan);
    }
    if (scan.recordLeftOut) return;
    ProgramItem *item = AppendIndexed(ProgramList, readerIndexes.programs, digest);
    if (item) {
        CopyText(item->program, command);
        CopyText(item->name, name);
        item->index = CurrentSection();
    }
}

void ReadServiceRecord(LogScan &scan) {
    char name[PATH_SIZE];
    if (!TakeValue(scan, keyword::createService, name)) return;
    Found<ServiceItem> found =
        FindOrAppendIndexed(ServiceList, readerIndexes.services, NoCaseDigest(name),
                            [&name](const ServiceItem &item) { return EqualsNoCase(item.name, name); });
    if (!found.item) return;
    if (found.isNew) CopyText(found.item->name, name);
    found.item->index = CurrentSection();
}

void ReadSubSystemRecord(LogScan &scan) {
    if (!LineWhole(scan)) return;
    const char *name = ValueAt(scan, keyword::subSystem.size() - 1);  // from the B on
    size_t length = strlen(name);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy) return;  // out of memory: the earlier name stays
    memcpy(copy, name, length + 1);
    free(subSystem.name);
    subSystem.name = copy;
    subSystem.selected = 0;
}
