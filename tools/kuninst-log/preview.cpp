// kuninst-log preview: walks the item lists in the driver's phase order and asks the driver's own
// decision functions (uninstall/decisions.h) about every record; prints instead of acting.
#include "preview.h"

#include <cstring>

#include "base/paths.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/gate.h"
#include "engine/guard.h"
#include "engine/regdata.h"
#include "engine/shared.h"
#include "log/dump.h"
#include "log/model.h"
#include "shell/status.h"
#include "ui/pages.h"
#include "uninstall/decisions.h"
#include "uninstall/shared.h"
#include "report.h"
#include "watch.h"

namespace {

// State that every phase function reads: the rules from RulesOf, the log path, and the phase
// number that Heading sets and Line stamps on each entry. PreviewUninstall refills the first two
// and resets the phase before any phase runs.
struct Preview {
    DriverRules rules;
    const char *logPath;
    int32_t phase;
};
// One file-scope instance is shared by all phases, so only one preview can be built at a time.
Preview preview;

// Heading also sets preview.phase, so every Line after it carries this number until the next
// Heading. The status-file heading is built by hand and leaves the phase alone, so its lines keep
// phase 18.
void Heading(int number, const char *what) {
    ReportEntry entry;
    entry.kind = "heading";
    entry.phase = preview.phase = number;
    entry.text = "phase " + std::to_string(number) + ": " + what;
    report.entries.push_back(entry);
}

// One line per record: what happens to it ("remove file"), the item, and why when it is kept.
// Item texts are escaped as the model's values are, so that each stays on its line.
void Line(const char *what, const std::string &item, const std::string &why = std::string()) {
    // Only "keep" and "skip" become kinds of their own. Any other action text, such as "remove
    // file", gets kind "do" and is passed on as the entry's action.
    const char *kind = strcmp(what, "keep") == 0 || strcmp(what, "skip") == 0 ? what : "do";
    AddItemEntry(kind, preview.phase, what, item, why);
}

// Every phase judges a section index by IsCurrent against the same threshold from RulesOf, so the
// phases agree on which records belong to the part being undone.
bool Current(InstallIndex index) { return IsCurrent(index, preview.rules.threshold); }

// Why a record of a selectable list is passed over; empty when the phase acts on it.
std::string WhyPassedOver(int32_t selected, InstallIndex index) {
    // Selection is tested first, so a record that is both unselected and not current reads "not
    // selected". Example: with threshold 3 and index 2 the reason is "recorded by section 2; the
    // rollback undoes section 3 only".
    if (!IsChosen(preview.rules, selected)) return "not selected";
    if (Current(index)) return std::string();
    if (index == 0) return "no section recorded it";
    return "recorded by section " + std::to_string(index) + "; the rollback undoes section " +
           std::to_string(preview.rules.threshold) + " only";
}

// A selectable record: the action line when the phase acts on it, a "skip" line otherwise.
template <typename Item> bool Decide(const Item &item, const char *action, const std::string &text) {
    // Returns whether the phase acts on the record; the callers in this file ignore that value.
    std::string why = WhyPassedOver(item.selected, item.index);
    Line(why.empty() ? action : "skip", text, why);
    return why.empty();
}

// An out-of-range code yields "unknown root" instead of reading past the table.
const char *RootName(int32_t root) {
    static const char *const kRoots[ROOT_CODE_COUNT] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                         "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
    return root >= 0 && root < ROOT_CODE_COUNT ? kRoots[root] : "unknown root";
}

// Whether the run knows a registry root by this code; under any other it changes nothing.
bool KnownRoot(int32_t root) { return root >= 0 && root < ROOT_CODE_COUNT; }

// Example: root 2, key "Software\X", value "Path" gives HKEY_LOCAL_MACHINE\Software\X value
// "Path". A null valueName leaves out the value part, as key and tree records do.
std::string KeyText(int32_t root, const char *key, const char *valueName) {
    std::string text = std::string(RootName(root)) + "\\" + key;
    if (valueName) text += std::string(" value \"") + valueName + "\"";
    return text;
}

// The type and the data the run writes for an old value list, as the engine makes them: strings
// quoted, a DWORD in decimal and hex, binary data as hex bytes. False for an unknown type code.
bool RegistryDataText(int32_t type, const char *list, std::string &text) {
    // Indexed by type code; the index is used only after the range test below.
    static const char *const kTypes[TYPE_CODE_COUNT] = {"REG_SZ", "REG_EXPAND_SZ", "REG_MULTI_SZ", "REG_DWORD",
                                                         "REG_BINARY"};
    // MakeRegistryData writes into its buffer and reports the byte count in size, so it works on
    // this copy. list must hold at least OLD_VALUE_SIZE bytes, and the string branch still reads
    // list itself. Being static, the buffer is shared between calls.
    static char data[OLD_VALUE_SIZE];
    memcpy(data, list, sizeof data);
    uint32_t size = 0;
    // An unknown code, or a list MakeRegistryData cannot turn into data, yields false and leaves
    // text untouched.
    if (type < 0 || type >= TYPE_CODE_COUNT || !MakeRegistryData(type, data, sizeof data, &size)) return false;
    text = kTypes[type];
    // A DWORD is read from the first four converted bytes; 255 shows as "REG_DWORD 255 (0xff)".
    if (type == TYPE_DWORD) {
        uint32_t dword = 0;
        memcpy(&dword, data, sizeof dword);
        char hex[16];
        FormatText(hex, sizeof hex, "%x", dword);
        text += " " + std::to_string(dword) + " (0x" + hex + ")";
    } else if (type == TYPE_BINARY) {
        static const char kHex[] = "0123456789abcdef";
        // Each byte becomes two lowercase hex digits, so bytes 0x0A and 0xFF show as " 0a ff".
        for (uint32_t i = 0; i < size; i++) {
            unsigned char byte = static_cast<unsigned char>(data[i]);
            text += ' ';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
        if (size == 0) text += " (no bytes)";
    } else {
        // The list is read as NUL-terminated strings, stopping at an empty one or at
        // OLD_VALUE_SIZE, and each is quoted. "a\0b\0\0" shows as "a" "b".
        for (const char *s = list; *s && s < list + OLD_VALUE_SIZE; s += strlen(s) + 1) text += " \"" + std::string(s) + "\"";
        // An empty list still shows "", so an empty value stays visible on the line.
        if (!*list) text += " \"\"";
    }
    return true;
}

// Declared ahead because phases 3 and 5 use it, while its definition sits with the file-phase
// helpers.
std::string WhyGuarded(Guard guard);

// Phases 2 to 7 ---------------------------------------------------------------------------------

void PreviewPrograms() {
    Heading(2, "external programs");
    for (int32_t i = 0; i < ProgramList.count; i++) {
        const ProgramItem &item = *ProgramList.items[i];
        std::string text = item.program;
        // The program's name is added in brackets only when the record has one.
        if (item.name[0]) text += std::string(" [") + item.name + "]";
        Decide(item, "run and wait for", text);
    }
}

void PreviewServices() {
    Heading(3, "services");
    for (int32_t i = 0; i < ServiceList.count; i++) {
        const ServiceItem &item = *ServiceList.items[i];
        std::string commandLine;
        // The guard is asked only when the phase would act on the service and its command line can
        // be read. Otherwise GUARD_NONE lets Decide give the skip reason. A guarded service shows
        // as "keep" and is never stopped.
        Guard guard = WhyPassedOver(item.selected, item.index).empty() && ServiceCommandLine(item.name, commandLine)
                          ? GuardOfServiceProgram(commandLine.c_str())
                          : GUARD_NONE;
        if (guard) Line("keep", item.name, WhyGuarded(guard));
        else Decide(item, "stop and delete service", item.name);
    }
}

void PreviewSubSystem() {
    Heading(4, "database engine");
    // A null name means the log has no database engine record; the heading is still shown.
    if (!subSystem.name) return;
    // The preview does not check whether other users remain; the reason text only states the run's
    // condition.
    if (IsChosen(preview.rules, subSystem.selected))
        Line("remove database engine registration", subSystem.name, "when this was its last user");
    else
        Line("skip", subSystem.name, "not selected");
}

void PreviewIniFiles() {
    Heading(5, "INI files");
    for (int32_t i = 0; i < IniFileList.count; i++) {
        const IniFileItem &item = *IniFileList.items[i];
        // As for services, the guard is asked only for a file the phase would delete, so an
        // unselected file keeps its plain skip reason.
        Guard guard = WhyPassedOver(item.selected, item.index).empty() ? GuardOfIniFile(item.path) : GUARD_NONE;
        if (guard) Line("keep", item.path, WhyGuarded(guard));
        else Decide(item, "delete INI file", item.path);
    }
}

// Whether phase 5 deletes the INI file at path: the run writes nothing back into it then.
bool IsIniFileDeleted(const char *path) {
    // Repeats phase 5's own test (acted on and unguarded) with a case-insensitive path match. One
    // matching record is enough.
    for (int32_t i = 0; i < IniFileList.count; i++) {
        const IniFileItem &item = *IniFileList.items[i];
        if (EqualsNoCase(item.path, path) && WhyPassedOver(item.selected, item.index).empty() &&
            !GuardOfIniFile(item.path))
            return true;
    }
    return false;
}

void PreviewIniEdits() {
    Heading(6, "INI entries");
    for (int32_t i = 0; i < IniEditList.count; i++) {
        const IniEditItem &item = *IniEditList.items[i];
        std::string text = std::string(item.file) + " [" + item.section + "] " + item.key;
        // A rollback writes back the value recorded for rollback; otherwise the old value.
        const char *value = preview.rules.rollback ? item.rollbackValue : item.oldValue;
        std::string why = WhyPassedOver(item.selected, item.index);
        // The first reason found wins, in this order: passed over, file gone, file deleted in
        // phase 5.
        if (why.empty() && !FileExists(item.file)) why = "the file is gone";
        if (why.empty() && IsIniFileDeleted(item.file)) why = "the file is deleted in phase 5";
        // An empty value means the entry did not exist before the install, so it is deleted rather
        // than written.
        if (!why.empty())
            Line("skip", text, why);
        else if (value[0])
            Line("write back INI entry", text + "=" + value);
        else
            Line("delete INI entry", text, "it did not exist before");
    }
}

void PreviewEditedFiles() {
    Heading(7, "edited files");
    for (int32_t i = 0; i < EditedFileList.count; i++) {
        const EditedFileItem &item = *EditedFileList.items[i];
        // The backup's presence on the machine now is passed in, so the decision reflects the
        // present state.
        bool backupExists = FileExists(item.backupPath);
        // When the file is not restored, the reason is picked by elimination: not a rollback, then
        // not current, else the backup must be gone.
        if (IsEditedFileRestored(item, preview.rules, backupExists))
            Line("restore edited file", std::string(item.path) + " from " + item.backupPath);
        else if (!preview.rules.rollback)
            Line("keep", item.path, "edited files are put back by a rollback only");
        else
            Line("keep", item.path,
                 !Current(item.index) ? "not edited by the last installation" : "its backup is gone");
    }
}

// Phases 8 and 9: counters, unregistration, device lines ------------------------------------------

// What the counter check would find, without lowering anything: a silent run keeps a file whose
// last use goes (it asks no one, and No keeps the file).
int SharedOutcomeOf(const FileItem &item, std::string &why) {
    // Without newShell the counter check is skipped entirely.
    if (!runState.newShell) return SHARED_FILE_NOT_COUNTED;  // older systems keep no counters
    // A nonzero outcome noted by an earlier run that stopped is returned as it is, so the counter
    // is not lowered twice.
    if (int32_t noted = CounterLoweredBefore(preview.logPath, item.path)) {
        why = "its counter was lowered by an earlier run that stopped: not lowered again";
        return noted;
    }
    // Example: a count of 3 is shown as lowered to 2 and the file kept. A count of 1 is also kept,
    // as a silent run would keep it. Zero or less means the file is not counted.
    int32_t count = SharedCountOfFile(item.path);
    if (count > 1) {
        why = "shared counter " + std::to_string(count) + ", lowered to " + std::to_string(count - 1);
        return SHARED_FILE_KEEP;
    }
    if (count == 1) {
        why = "last use: its counter is removed; the user is asked, a silent run keeps it";
        return SHARED_FILE_KEEP;
    }
    return SHARED_FILE_NOT_COUNTED;
}

void PreviewUnregistration(const FileItem &item) {
    // Self-registration and the device line are each shown only when their own section index is
    // current.
    if (!UnregistersBeforeRemoval(item, preview.rules)) return;
    if (Current(item.selfRegisterIndex)) Line("unregister", item.path);
    if (Current(item.deviceIndex)) Line("remove SYSTEM.INI device line of", item.path);
}

// A file kept by its counter: shown here, with the count, since its path is emptied for the later
// phases (unless a rollback restores it).
void SettleCounter(FileItem &item, bool counted, bool systemFile) {
    std::string why;
    // counted false skips the counter check, and the file goes on as not counted.
    int outcome = counted ? SharedOutcomeOf(item, why) : SHARED_FILE_NOT_COUNTED;
    if (outcome == SHARED_FILE_KEEP) Line("keep", item.path, why);
    // SettleSharedOutcome changes the item itself. A kept file has its path emptied, which is why
    // phases 10 and 11 must run after phases 8 and 9.
    SettleSharedOutcome(item, outcome, preview.rules, systemFile);
    // Private files are unregistered here unless kept. System files are unregistered by their
    // caller.
    if (!systemFile && outcome != SHARED_FILE_KEEP) PreviewUnregistration(item);
}

void PreviewPrivateCounters() {
    Heading(8, "private files: shared counters, unregistration, device lines");
    for (int32_t i = PrivateFileList.count - 1; i >= 0; i--) {
        FileItem &item = *PrivateFileList.items[i];
        // Counted only when prepared for private removal and not already put back by an earlier
        // run. The counter applies only when its sharedCountIndex is current.
        if (IsPrivateFilePrepared(item, preview.rules) && !IsRestoredBefore(item, preview.rules, FileExists))
            SettleCounter(item, Current(item.sharedCountIndex), false);  // counted by a current section
    }
}

void PreviewSystemCounters() {
    Heading(9, "system files: shared counters, unregistration, device lines");
    for (int32_t i = SystemFileList.count - 1; i >= 0; i--) {
        FileItem &item = *SystemFileList.items[i];
        // Only system files copied by a current section, and not already restored, reach the
        // counter check.
        if (!Current(item.copyIndex) || IsRestoredBefore(item, preview.rules, FileExists)) continue;
        SettleCounter(item, ChecksSystemSharedCounter(item, preview.rules, runState.newShell != 0), true);
        // Unregistration of a system file is decided by UnregistersSystemFile, asked after its
        // counter is settled.
        if (UnregistersSystemFile(item, preview.rules)) PreviewUnregistration(item);
    }
}

// Phases 10 to 12: files --------------------------------------------------------------------------

std::string WhyFileStays(const FileItem &item, bool systemFile) {
    // The selected value 1 (what SelectAll sets) makes the reason come from the section index
    // alone.
    if (!Current(item.copyIndex)) return WhyPassedOver(1, item.copyIndex);
    if (systemFile) return "system files go only when selected";
    if (preview.rules.method != METHOD_AUTOMATIC) return "not selected";
    return "installed over an earlier file: its backup is kept for a rollback";
}

// Why the run's guard leaves a place alone (engine/guard.h); empty when it may act on it.
std::string WhyGuarded(Guard guard) {
    // GUARD_NONE gives an empty string, which is what callers test.
    switch (guard) {
    case GUARD_NONE: break;
    case GUARD_ROOT: return "a drive or a network share is never removed";
    case GUARD_SHARED: return "a place all programs share";
    case GUARD_DEVICE: return "it names a device, not a file";
    case GUARD_PATTERN: return "a wildcard names no single folder";
    case GUARD_SYSTEM_FILE: return "in the Windows or system folder or a shared place: kept as a system file";
    case GUARD_NOT_INSTALLED: return "its program is no file this log installed";
    case GUARD_OTHER_GROUP: return "a group no icon of this log names";
    case GUARD_NOT_STATUS: return "an existing file that is not a status file";
    case GUARD_UNKNOWN_ROOT: return "no such registry root: nothing there is changed";
    }
    return std::string();
}

// The guard the run asks before it removes a file or the files a pattern matches.
Guard GuardOfFileRecord(const char *path) {
    // A path with * or ? is judged as a pattern, any other path as a single file.
    return strchr(path, '*') || strchr(path, '?') ? GuardOfPattern(path) : GuardOfFile(path);
}

// A help file goes with the .GID and .FTS files the help system made beside it; a file in use is
// left where it is, or deleted at the next restart when the settings ask for that.
std::string RemovalNote(const char *path) {
    // Checked in this order: missing, in use, help file. "C:\APP\HELP.HLP" ends in ".HLP"
    // regardless of case and gets the companions note.
    if (!FileExists(path)) return "already gone";
    if (IsFileInUse(path))
        return runState.removeInUseAtRestart ? "in use now: removed at the next restart"
                                             : "in use now: it would be left in place";
    size_t length = strlen(path);
    if (length > 4 && EqualsNoCase(std::string_view(path + length - 4), ".HLP"))
        return "with its .GID and .FTS companions";
    return std::string();
}

// Branch order: counter-kept, not removed in this phase, guarded, pattern, already restored,
// restore with a backup, plain removal.
void PreviewFiles(int number, ItemList<FileItem> &list, bool systemFile) {
    Heading(number, systemFile ? "system files" : "private files");
    for (int32_t i = 0; i < list.count; i++) {
        const FileItem &item = *list.items[i];
        if (!item.path[0]) continue;  // kept by its counter: shown in phase 8 or 9
        if (!IsRemovedInPhase(item, preview.rules, systemFile)) {
            Line("keep", item.path, WhyFileStays(item, systemFile));
        } else if (Guard guard = GuardOfFileRecord(item.path)) {
            Line("keep", item.path, WhyGuarded(guard));
        } else if (strchr(item.path, '*') || strchr(item.path, '?')) {
            Line("remove files matching", item.path);
        } else if (IsRestoredBefore(item, preview.rules, FileExists)) {
            // PutBackBefore reads the log to tell a file put back by an earlier run from one whose
            // backup is simply missing.
            Line("keep", item.path, PutBackBefore(preview.logPath, item.path)
                                        ? "put back by an earlier run: its backup is gone"
                                        : "its backup is missing: it cannot be put back, and the log stays");
        } else if (RestoreRequested(item, preview.rules) && item.backupPath[0]) {
            Line("restore file", std::string(item.path) + " from " + item.backupPath,
                 IsFileInUse(item.path) ? "in use now: put back at the next restart" : "");
        } else {
            Line(systemFile ? "remove system file" : "remove file", item.path, RemovalNote(item.path));
        }
    }
}

void PreviewRegistration() {
    Heading(12, "registration of restored files");
    // Private files are listed first, then system files.
    for (ItemList<FileItem> *list : {&PrivateFileList, &SystemFileList})
        for (int32_t i = 0; i < list->count; i++)
            if (IsRegisteredAgain(*list->items[i], preview.rules)) Line("register again", list->items[i]->path);
}

// Phases 13 to 18 ---------------------------------------------------------------------------------

void PreviewLog(const char *logPath) {
    Heading(13, "install log (held open, deleted or cut once every later phase has run)");
    // For LOG_CUT, a last section offset of 4096 keeps the first 4096 bytes, the sections before
    // the last installation.
    switch (LogOutcomeOf(preview.rules, false, readerResults.lastSectionOffset, runState.recordLeftUndone != 0)) {
    case LOG_REMOVE: Line("delete install log", logPath); break;
    case LOG_CUT:
        Line("cut install log", std::string(logPath) + " to " + std::to_string(readerResults.lastSectionOffset) +
                                    " bytes, before the last installation");
        break;
    case LOG_KEEP:
        // A log read only in part outranks the custom-run reason.
        Line("keep", logPath,
             runState.recordLeftUndone ? "the log was read only in part: the rest stays to be undone"
                                       : "a custom run keeps the log");
        break;
    }
}

void PreviewDirectories() {
    Heading(14, "directories");
    for (int32_t i = 0; i < DirectoryList.count; i++) {
        const DirectoryItem &item = *DirectoryList.items[i];
        // CutDirectoryPath changes its argument, so it works on a copy. The shown path is the cut
        // one, and false means a drive or share.
        char path[PATH_SIZE];
        CopyText(path, item.path);
        bool full = IsFullDirectoryRemoval(item, preview.rules);
        std::string why = WhyPassedOver(item.selected, item.index);
        if (!why.empty())
            Line("skip", item.path, why);
        else if (!CutDirectoryPath(path))
            Line("keep", item.path, "a drive or a network share is never removed");
        else if (Guard guard = GuardOfFolder(path))
            Line("keep", item.path, WhyGuarded(guard));
        else if (full && StartsWithNoCase(preview.logPath, item.path))
            // The log phase keeps the log in a custom run; this removal takes it along all the same.
            Line("remove directory with everything in it", path,
                 "the install log in it too; the Windows and system folders are spared");
        else if (full)
            Line("remove directory with everything in it", path, "the Windows and system folders are spared");
        else
            Line("remove empty directories", path, "files in it are kept");
    }
}

void PreviewRegEdits() {
    Heading(15, "registry values");
    for (int32_t i = 0; i < RegEditList.count; i++) {
        const RegEditItem &item = *RegEditList.items[i];
        const char *value = preview.rules.rollback ? item.rollbackValue : item.oldValue;
        std::string data;
        // The root is tested first, then the type. Decide runs only when both are known.
        if (!KnownRoot(item.root))
            Line("keep", KeyText(item.root, item.key, item.valueName), WhyGuarded(GUARD_UNKNOWN_ROOT));
        else if (!RegistryDataText(item.type, value, data))
            Line("keep", KeyText(item.root, item.key, item.valueName),
                 "type code " + std::to_string(item.type) + " is no registry type: nothing is written");
        else
            Decide(item, "write back registry value", KeyText(item.root, item.key, item.valueName) + " = " + data);
    }
}

void PreviewRegKeys() {
    Heading(16, "registry keys");
    // Both here and in phase 17 the list is walked from its last record to its first.
    for (int32_t i = RegKeyList.count - 1; i >= 0; i--) {
        const RegKeyItem &item = *RegKeyList.items[i];
        if (!KnownRoot(item.root))
            Line("keep", KeyText(item.root, item.key, item.valueName[0] ? item.valueName : nullptr),
                 WhyGuarded(GUARD_UNKNOWN_ROOT));
        else if (item.valueName[0])
            Decide(item, "delete registry value",
                   KeyText(item.root, item.key, item.valueName) + ", then the key if empty");
        else
            Decide(item, "delete registry key if empty", KeyText(item.root, item.key, nullptr));
    }
}

void PreviewRegTrees() {
    Heading(17, "registry trees");
    for (int32_t i = RegTreeList.count - 1; i >= 0; i--) {
        const RegTreeItem &item = *RegTreeList.items[i];
        if (Guard guard = GuardOfRegistryTree(item.key, item.root))
            Line("keep", KeyText(item.root, item.key, nullptr), WhyGuarded(guard));
        else
            Decide(item, "delete registry tree", KeyText(item.root, item.key, nullptr));
    }
}

void PreviewIcons() {
    Heading(18, "Program Manager icons");
    for (int32_t i = 0; i < IconList.count; i++) {
        const IconItem &item = *IconList.items[i];
        Decide(item, "remove icon", std::string(item.group) + "\\" + item.name);
    }
}

// The status file the run writes when it ends, when the log names one: the run's own question to
// the gate, asked before anything of the run has changed.
void PreviewStatusFile() {
    // An empty mifPath means the log names no status file, and this section is left out.
    if (!logHeader.mifPath[0]) return;
    ReportEntry heading;
    heading.kind = "heading";
    heading.text = "at the end: status file";
    // This heading leaves preview.phase alone, so its lines carry phase 18's number.
    report.entries.push_back(heading);
    char windows[TEXT_SIZE], path[TEXT_SIZE];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    // GetWindowsDirectoryA returns 0 on failure, or a length at least the buffer size when the
    // path does not fit. Either case, or a name StatusFilePath rejects, means no status file.
    if (n == 0 || n >= sizeof windows || !StatusFilePath(path, sizeof path, windows, logHeader.mifPath))
        Line("keep", logHeader.mifPath, "no plain file name of the Windows folder: no status file");
    else if (Guard guard = GuardOfStatusFile(path))
        Line("keep", path, WhyGuarded(guard) + ": no status file");
    else
        Line("write status file", path);
}

// Marks every record selected, as if the user had picked everything.
template <typename Item> void SelectAll(ItemList<Item> &list) {
    for (int32_t i = 0; i < list.count; i++) list.items[i]->selected = 1;
}

}  // namespace

// Expects the reader to have filled the item lists, readerResults and logHeader. The phases are
// called in the driver's order. The lists are changed (SelectAll, SettleSharedOutcome), so a
// second preview over them sees those changes.
void PreviewUninstall(const PreviewRun &run, const char *logPath, const char *logName,
                      const std::vector<ReportEntry> &leftOut) {
    // The threshold from RulesOf opens the range shown in the heading, up to the reader's section
    // count.
    preview.rules = RulesOf(run.method, run.rollback ? 1 : 0, readerResults.sectionCount);
    preview.logPath = logPath;
    // -1 until the first Heading.
    preview.phase = -1;
    if (run.selectAll) {
        SelectAll(PrivateFileList), SelectAll(SystemFileList), SelectAll(DirectoryList), SelectAll(IniFileList);
        SelectAll(IniEditList), SelectAll(RegKeyList), SelectAll(RegTreeList), SelectAll(RegEditList);
        SelectAll(IconList), SelectAll(ProgramList), SelectAll(ServiceList);
        subSystem.selected = 1;
    }
    ReportEntry head;
    head.kind = "heading";
    head.text = std::string("preview: ") + (run.method == METHOD_CUSTOM ? "custom" : "automatic") +
                (preview.rules.rollback ? " rollback" : " uninstall") + " of ";
    // Escaped so the log name stays on the heading's line.
    AppendEscaped(head.text, logName);
    head.text += std::string(", sections ") + std::to_string(preview.rules.threshold) + " to " +
                 std::to_string(readerResults.sectionCount) + ", nothing changed";
    report.entries.push_back(head);
    if (!leftOut.empty()) {
        // What the run never sees: each record the reader left out, and why.
        ReportEntry heading;
        heading.kind = "heading";
        heading.text = "records left out: the uninstall leaves what they name as it is";
        report.entries.push_back(heading);
        // The caller's entries are copied as given, ahead of phase 2.
        report.entries.insert(report.entries.end(), leftOut.begin(), leftOut.end());
    }
    PreviewPrograms();
    PreviewServices();
    PreviewSubSystem();
    PreviewIniFiles();
    PreviewIniEdits();
    PreviewEditedFiles();
    PreviewPrivateCounters();
    PreviewSystemCounters();
    PreviewFiles(10, PrivateFileList, false);
    PreviewFiles(11, SystemFileList, true);
    PreviewRegistration();
    PreviewLog(logPath);
    PreviewDirectories();
    PreviewRegEdits();
    PreviewRegKeys();
    PreviewRegTrees();
    PreviewIcons();
    PreviewStatusFile();
}

// Gives other files the same key text the preview lines use.
std::string RegistryItemText(int32_t root, const char *key, const char *valueName) {
    return KeyText(root, key, valueName);
}
