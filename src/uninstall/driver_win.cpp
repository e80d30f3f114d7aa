// The uninstall driver: eighteen phases over the item lists, in a fixed order. Which record a phase
// acts on is decided in decisions.cpp; the actions are the engine's, the display the wizard's.
#include "uninstall/driver.h"

#include <windows.h>

#include <cstring>

#include "base/messages.h"
#include "base/paths.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/dbengine.h"
#include "engine/devices.h"
#include "engine/files.h"
#include "engine/gate.h"
#include "engine/guard.h"
#include "engine/progman.h"
#include "engine/registry.h"
#include "engine/report.h"
#include "engine/selfreg.h"
#include "engine/services.h"
#include "engine/shared.h"
#include "log/model.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "uninstall/decisions.h"
#include "uninstall/lowered.h"
#include "uninstall/restore.h"
#include "uninstall/shared.h"

namespace {

enum : size_t { SLOT_TEXT_SIZE = 64 };  // a status text: 63 characters and the terminator
enum : uint32_t { SERVICE_PAUSE_MS = 3500 };

// The status texts, loaded once at entry, in this order.
enum Slot : int {
    SLOT_FILE, SLOT_SYSTEM_FILE, SLOT_DIRECTORY, SLOT_EMPTY_DIRECTORIES, SLOT_INI_FILE, SLOT_INI_EDIT,
    SLOT_REG_KEY, SLOT_REG_EDIT, SLOT_ICON, SLOT_SELF_UNREGISTER, SLOT_SUBSYSTEM, SLOT_REG_TREE,
    SLOT_PROGRAM, SLOT_SERVICE, SLOT_COUNT
};
constexpr int kSlotMessages[SLOT_COUNT] = {
    MSG_STATUS_FILE, MSG_STATUS_SYSTEM_FILE, MSG_STATUS_DIRECTORY, MSG_STATUS_EMPTY_DIRECTORIES,
    MSG_STATUS_INI_FILE, MSG_STATUS_INI_EDIT, MSG_STATUS_REG_KEY, MSG_STATUS_REG_EDIT, MSG_STATUS_ICON,
    MSG_STATUS_SELF_UNREGISTER, MSG_STATUS_SUBSYSTEM, MSG_STATUS_REG_TREE, MSG_STATUS_PROGRAM,
    MSG_STATUS_SERVICE,
};

struct DriverState {
    DriverRules rules;
    const char *logPath;
    bool cutBefore;  // a rollback stopped after it cut the log: this one rolls back nothing more
    char slots[SLOT_COUNT][SLOT_TEXT_SIZE];  // a longer text from the settings file is cut to 63
    char line[LONG_TEXT_SIZE];               // the status line being composed
    STARTUPINFOA startupInfo;                // the same for every external program
};
DriverState driver;

bool Cancelled() { return runState.cancelled != 0; }
bool Current(InstallIndex index) { return IsCurrent(index, driver.rules.threshold); }
bool ActedOn(int32_t selected, InstallIndex index) { return IsActedOn(driver.rules, selected, index); }

// ActedOn, with the report's line for a record passed over: what it would have been, and why not.
bool ActedOnOrLeftOut(int32_t selected, InstallIndex index, const char *action, const char *target) {
    if (ActedOn(selected, index)) return true;
    ReportItem(REPORT_LEFT_OUT, action, target, LeftOutReason(driver.rules, selected));
    return false;
}

// Status lines: the slot text followed by the item's text, whole, as a shortened path or as a cut key.
void ShowText(Slot slot, const char *text) {
    CopyText(driver.line, driver.slots[slot]);
    AppendText(driver.line, text);
    ShowStatus(driver.line);
}

void ShowPath(Slot slot, const char *path) {
    CopyText(driver.line, driver.slots[slot]);
    ShortenPathForDisplay(driver.line, sizeof driver.line, path);
    ShowStatus(driver.line);
}

void ShowKey(Slot slot, const char *key) {
    CopyText(driver.line, driver.slots[slot]);
    AppendStatusKey(driver.line, sizeof driver.line, key);
    ShowStatus(driver.line);
}

// How a phase walks its list.
enum Order : int { FIRST_TO_LAST, LAST_TO_FIRST };
enum : int { NOT_TESTED = 0, CANCEL_TESTED = 1 };
enum : int { NOT_COUNTED = 0, COUNTED = 1 };

// Calls act on every record of the list in the order given. A cancel-tested walk ends before the
// first record that finds cancelled set; a counted walk advances the done counter after each record
// it reaches. Returns false when a cancel ended the walk.
template <typename Item>
bool WalkList(const ItemList<Item> &list, Order order, int cancelTested, int counted,
              void (*act)(Item *item, int32_t position)) {
    for (int32_t n = 0; n < list.count; ++n) {
        int32_t position = order == FIRST_TO_LAST ? n : list.count - 1 - n;
        if (cancelTested && Cancelled()) return false;
        act(list.items[position], position);
        if (counted) ++progressState.done;
    }
    return true;
}

// SelfRegisterFile makes the file's folder current for the call and the drive's root current again
// after it, so that the directory phase finds no folder held.
void SelfRegister(const char *path, bool registration) {
    SelfRegisterFile(driver.slots[SLOT_SELF_UNREGISTER], path, registration, ShowStatus);
}

// Entry ------------------------------------------------------------------------------------------

void Enter(const char *logPath) {
    driver.rules = RulesOf(wizardState.method, runState.rollback, readerResults.sectionCount);
    runState.rollback = driver.rules.rollback ? 1 : 0;
    driver.logPath = logPath;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        LoadMessageText(runState.instance, kSlotMessages[slot], driver.slots[slot], SLOT_TEXT_SIZE);
    progressState.done = 0;
    progressState.total = ProgressTotalOf(CountedLists{
        ServiceList.count, IniEditList.count, IniFileList.count, IconList.count, DirectoryList.count,
        RegEditList.count, RegTreeList.count, SystemFileList.count, RegKeyList.count, PrivateFileList.count});
    ZeroMemory(&driver.startupInfo, sizeof driver.startupInfo);
    driver.startupInfo.cb = sizeof driver.startupInfo;
    // The counters an earlier, stopped run on this log lowered; the start-up already holds the note.
    HoldLoweredCounters(logPath);
    driver.cutBefore = CutByRollbackBefore(driver.rules.rollback);
}

// Phases 1 to 6: start, external programs, services, database engine, INI files and entries ----------

bool StartProgress() {
    BeginProgress();
    return true;
}

bool IsPlainFile(const char *path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RunListedProgram(ProgramItem *item, int32_t position) {
    if (!ActedOnOrLeftOut(item->selected, item->index, "run program", item->program)) return;
    // Short names: the command line then holds no blank inside the program's path. A line too long
    // to normalise is started as written.
    if (strchr(item->program, '\\')) NormalizePath(item->program, sizeof item->program, false);
    ShowText(SLOT_PROGRAM, item->name[0] ? item->name : item->program);
    // Where the path keeps a blank (no short names, or a line too long for them), it is quoted.
    char command[LONG_TEXT_SIZE];
    if (!MakeProgramCommand(command, sizeof command, item->program, IsPlainFile)) return;
    // Run once per log: noted before it starts, so that a run started again after a stop does not
    // run it a second time.
    char action[LONG_TEXT_SIZE + 16];
    if (!FormatText(action, sizeof action, "%d %s", static_cast<int>(position), command)) return;
    if (DoneBefore(ACTION_PROGRAM_RUN, action)) {
        ReportItem(REPORT_LEFT_OUT, "run program", command, "run by an earlier run on this log");
        return;
    }
    if (!NoteAction(ACTION_PROGRAM_RUN, action)) {
        runState.recordLeftUndone = 1;  // not noted: not run, and the log stays for a later run
        ReportItem(REPORT_FAILED, "run program", command, "its run could not be noted beside the log");
        return;
    }
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &driver.startupInfo, &process);
    ReportChange("run program", command, started, started ? 0 : GetLastError());
    if (!started) return;  // a program that does not start is passed over without a word
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool RunPrograms() {
    WalkList(ProgramList, FIRST_TO_LAST, CANCEL_TESTED, NOT_COUNTED, RunListedProgram);
    return true;
}

void DeleteListedService(ServiceItem *item, int32_t) {
    if (!ActedOnOrLeftOut(item->selected, item->index, "delete service", item->name)) return;
    ShowText(SLOT_SERVICE, item->name);
    RemoveService(item->name);
    WaitWithMessages(SERVICE_PAUSE_MS);
}

bool DeleteServices() {
    WalkList(ServiceList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, DeleteListedService);
    return true;
}

// The engine's use count is noted with the shared counters before it is lowered, under a name no
// file has: a run started again after a stop does not lower it a second time.
constexpr char kEngineUseCount[] = "HKEY_LOCAL_MACHINE\\Software\\Borland\\Database Engine\\UseCount";

bool MayLowerEngineCount() {
    if (NoteLowered(kEngineUseCount, SHARED_FILE_KEEP)) return true;
    runState.recordLeftUndone = 1;  // not noted: not lowered, and the log stays for a later run
    return false;
}

// Abort at the database server prompt ends the whole uninstall before anything else changes.
bool RemoveSubSystem() {
    if (!subSystem.name) return true;
    if (!IsChosen(driver.rules, subSystem.selected)) {
        ReportItem(REPORT_LEFT_OUT, "remove database engine", subSystem.name, "not selected");
        return true;
    }
    ShowText(SLOT_SUBSYSTEM, subSystem.name);
    if (LoweredBefore(kEngineUseCount)) {  // an earlier run on this log lowered it
        ReportItem(REPORT_LEFT_OUT, "remove database engine", subSystem.name, "done by an earlier run on this log");
        return true;
    }
    if (RemoveDatabaseEngine(MayLowerEngineCount) != 1) return true;
    runState.recordLeftUndone = 1;  // nothing of the log was undone: it stays as it is
    return false;
}

void DeleteIniFile(IniFileItem *item, int32_t) {
    if (!ActedOnOrLeftOut(item->selected, item->index, "delete INI file", item->path)) return;
    ShowText(SLOT_INI_FILE, item->path);
    RemoveIniFile(item);
}

bool DeleteIniFiles() {
    WalkList(IniFileList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, DeleteIniFile);
    return true;
}

// Word beside the log of the copy an INI file is rewritten with, and of its going.
void NoteIniCopy(const char *file, const char *copy, bool made) {
    char key[2 * TEXT_SIZE + 2];
    if (FormatText(key, sizeof key, "%s|%s", copy, file))
        NoteAction(made ? ACTION_INI_COPY : ACTION_INI_COPY_GONE, key);
}

// A copy that a run stopped in the middle of a rewrite left: the file is put back as it was before
// that rewrite (this run writes the entry again), and the copy goes.
void PutBackIniCopy(std::string_view key) {
    size_t bar = key.find('|');
    char copy[TEXT_SIZE], file[TEXT_SIZE];
    if (bar == std::string_view::npos || !CopyText(copy, std::string_view(key.data(), bar)) ||
        !CopyText(file, std::string_view(key.data() + bar + 1, key.size() - bar - 1)))
        return;
    if (PutIniCopyBack(copy, file) && !FileExists(copy)) NoteIniCopy(file, copy, false);
}

void RestoreIniEdit(IniEditItem *item, int32_t) {
    char entry[LONG_TEXT_SIZE];
    FormatText(entry, sizeof entry, "%s [%s] %s", item->file, item->section, item->key);
    if (!ActedOnOrLeftOut(item->selected, item->index, "restore INI entry", entry)) return;
    if (!FileExists(item->file)) {
        ReportItem(REPORT_LEFT_OUT, "restore INI entry", entry, "the INI file is gone");
        return;
    }
    ShowText(SLOT_INI_EDIT, item->file);
    // The file was just seen: a vanished one is fine. An entry left undone keeps the log, so that a
    // later run can write it back.
    if (RestoreIniEntry(item, driver.rules.rollback, NoteIniCopy) == INI_LEFT_UNDONE) runState.recordLeftUndone = 1;
}

bool RestoreIniEdits() {
    EachOpenActionBefore(ACTION_INI_COPY, ACTION_INI_COPY_GONE, PutBackIniCopy);
    WalkList(IniEditList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, RestoreIniEdit);
    return true;
}

// Phases 7 to 12: files --------------------------------------------------------------------------

void RestoreEditedFile(EditedFileItem *item, int32_t) {
    if (!IsEditedFileRestored(*item, driver.rules, FileExists(item->backupPath))) return;
    if (RemoveOrRestoreFile(item->path, item->backupPath, true) == FILE_NOT_RESTORED) runState.recordLeftUndone = 1;
}

bool RestoreEditedFiles() {
    if (driver.rules.rollback) WalkList(EditedFileList, FIRST_TO_LAST, NOT_TESTED, NOT_COUNTED, RestoreEditedFile);
    return true;
}

// Unregistration and the device line go before the file, under the file's own index conditions.
// Registers or unregisters a file once per log.
void SelfRegisterOnce(const char *path, bool registration) {
    char kind = registration ? ACTION_REGISTERED : ACTION_UNREGISTERED;
    if (DoneBefore(kind, path)) return;
    if (!NoteAction(kind, path)) {
        runState.recordLeftUndone = 1;
        return;
    }
    SelfRegister(path, registration);
}

void UnregisterFile(FileItem *item) {
    if (!UnregistersBeforeRemoval(*item, driver.rules)) return;
    if (Current(item->selfRegisterIndex)) SelfRegisterOnce(item->path, false);
    if (Current(item->deviceIndex)) RemoveDeviceLine(item->path);
}

// Put back by an earlier run that could not cut the log: its counter was lowered then.
bool RestoredBefore(const FileItem &item) { return IsRestoredBefore(item, driver.rules, FileExists); }

void PreparePrivateFile(FileItem *item, int32_t) {
    if (!IsPrivateFilePrepared(*item, driver.rules) || RestoredBefore(*item)) return;
    int outcome = Current(item->sharedCountIndex) ? CheckSharedFile(item->path) : SHARED_FILE_NOT_COUNTED;
    SettleSharedOutcome(*item, outcome, driver.rules, false);
    if (outcome != SHARED_FILE_KEEP) UnregisterFile(item);
}

bool PreparePrivateFiles() {
    SharedCountersHeld counters;
    WalkList(PrivateFileList, LAST_TO_FIRST, NOT_TESTED, NOT_COUNTED, PreparePrivateFile);
    return true;
}

void PrepareSystemFile(FileItem *item, int32_t) {
    if (!Current(item->copyIndex) || RestoredBefore(*item)) return;
    if (ChecksSystemSharedCounter(*item, driver.rules, runState.newShell != 0))
        SettleSharedOutcome(*item, CheckSharedFile(item->path), driver.rules, true);
    if (UnregistersSystemFile(*item, driver.rules)) UnregisterFile(item);
}

bool PrepareSystemFiles() {
    SharedCountersHeld counters;
    WalkList(SystemFileList, LAST_TO_FIRST, NOT_TESTED, NOT_COUNTED, PrepareSystemFile);
    return true;
}

void RemoveListedFile(FileItem *item, bool systemFile) {
    if (const char *reason = FileLeftOutReason(*item, driver.rules, systemFile))
        ReportItem(REPORT_LEFT_OUT, "delete file", item->path, reason);
    if (!IsRemovedInPhase(*item, driver.rules, systemFile)) return;
    // A refused wildcard pattern over a protected directory removed nothing.
    int result = RemoveOrRestoreFile(item->path, item->backupPath, RestoreRequested(*item, driver.rules));
    if (result == FILE_NOT_RESTORED) runState.recordLeftUndone = 1;  // a later run can still put it back
    if (result == FILE_DONE) ShowPath(systemFile ? SLOT_SYSTEM_FILE : SLOT_FILE, item->path);
}

void RemovePrivateFile(FileItem *item, int32_t) { RemoveListedFile(item, false); }
void RemoveSystemFile(FileItem *item, int32_t) { RemoveListedFile(item, true); }

bool RemovePrivateFiles() {
    WalkList(PrivateFileList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, RemovePrivateFile);
    return true;
}

bool RemoveSystemFiles() {
    WalkList(SystemFileList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, RemoveSystemFile);
    return true;
}

void RegisterRestoredFile(FileItem *item, int32_t) {
    if (IsRegisteredAgain(*item, driver.rules)) SelfRegisterOnce(item->path, true);
}

bool RegisterRestoredFiles() {
    if (!driver.rules.rollback) return true;
    if (WalkList(PrivateFileList, FIRST_TO_LAST, CANCEL_TESTED, NOT_COUNTED, RegisterRestoredFile))
        WalkList(SystemFileList, FIRST_TO_LAST, CANCEL_TESTED, NOT_COUNTED, RegisterRestoredFile);
    return true;
}

// Phase 13: the install log ------------------------------------------------------------------------

// Cuts the log just before the line that opened the last installation. False when it stays as it was.
// A log no longer than the cut (changed since it was read) is never lengthened.
bool CutLog(int32_t length) { return length >= 0 && GateTruncateFile(driver.logPath, static_cast<uint32_t>(length)); }

// The log is held open from here to the end of the walk, so that no later phase removes it with a
// tree: a run stopped in a later phase leaves a log that a run started again can finish the job from.
HANDLE logHold = INVALID_HANDLE_VALUE;

bool HoldLog() {
    logHold = CreateFileA(driver.logPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    return true;  // a log that cannot be held is settled at the end all the same
}

// Folders the directory phase emptied but for the held log go once the log has: each folder record
// acted on that holds the log is removed again as that phase removed it.
void RemoveFoldersOfTheLog() {
    for (int32_t n = 0; n < DirectoryList.count; ++n) {
        DirectoryItem *item = DirectoryList.items[n];
        size_t length = strlen(item->path);
        if (!ActedOn(item->selected, item->index) || length < 3 || item->path[length - 1] == '\\' ||
            !StartsWithNoCase(driver.logPath, item->path) || driver.logPath[length] != '\\')
            continue;
        if (GuardOfFolder(item->path) == GUARD_NONE) RemoveDirectoryTree(item->path, IsFullDirectoryRemoval(*item, driver.rules));
    }
}

// Why the log stays, for the report.
const char *LogKeptReason() {
    if (Cancelled()) return "the run was cancelled";
    if (runState.recordLeftUndone) return "something it names stayed undone: a later run can finish the job";
    return "custom mode keeps the log";
}

// When the walk has ended: the log is deleted or cut only when everything it names was dealt with
// (a cancel or a record left undone in any phase keeps it). The run's note goes with a deleted log,
// is begun anew with the cut of a cut one, and stays with a kept one.
void SettleLog() {
    if (logHold != INVALID_HANDLE_VALUE) CloseHandle(logHold);
    logHold = INVALID_HANDLE_VALUE;
    if (driver.cutBefore) {
        NoteLogCut(driver.logPath);  // cut by the stopped rollback: never again
        return;
    }
    bool removed = false, cut = false;
    switch (LogOutcomeOf(driver.rules, Cancelled(), readerResults.lastSectionOffset, runState.recordLeftUndone != 0)) {
    case LOG_REMOVE: removed = RemoveFile(driver.logPath) == 0; break;
    case LOG_CUT: cut = CutLog(readerResults.lastSectionOffset); break;
    case LOG_KEEP: ReportItem(REPORT_KEPT, "delete install log", driver.logPath, LogKeptReason()); break;
    }
    // The note stays held to the run's very end (the restart question, the self-removal): a kept
    // log keeps it, a cut one has it begun anew with the cut.
    if (removed) DropLoweredCounters();
    if (cut) NoteLogCut(driver.logPath);
    if (removed) RemoveFoldersOfTheLog();
}

// Phases 14 to 18: directories, registry, icons -----------------------------------------------------

void RemoveListedDirectory(DirectoryItem *item, int32_t) {
    if (!ActedOnOrLeftOut(item->selected, item->index, "remove folder", item->path)) return;
    bool full = IsFullDirectoryRemoval(*item, driver.rules);
    // A drive or a share is never removed, whatever a log says.
    if (!CutDirectoryPath(item->path)) {
        ReportRefused("remove folder", item->path, GUARD_ROOT);
        return;
    }
    if (Guard guard = GuardOfFolder(item->path)) {  // a place all programs share, however spelled
        ReportRefused("remove folder", item->path, guard);
        return;
    }
    ShowPath(full ? SLOT_DIRECTORY : SLOT_EMPTY_DIRECTORIES, item->path);
    RemoveDirectoryTree(item->path, full);
}

bool RemoveDirectories() {
    WalkList(DirectoryList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, RemoveListedDirectory);
    return true;
}

void RestoreRegEdit(RegEditItem *item, int32_t) {
    char target[LONG_TEXT_SIZE];
    RegistryTargetText(target, sizeof target, item->root, item->key, item->valueName);
    if (!ActedOnOrLeftOut(item->selected, item->index, "restore registry value", target)) return;
    ShowKey(SLOT_REG_EDIT, item->key);
    RestoreRegistryValue(item, driver.rules.rollback);
}

bool RestoreRegEdits() {
    WalkList(RegEditList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, RestoreRegEdit);
    return true;
}

void RemoveRegKey(RegKeyItem *item, int32_t) {
    // A record names a value of the key, or only the key; its value goes first, then the key if empty.
    const char *value = item->valueName[0] ? item->valueName : nullptr;
    char target[LONG_TEXT_SIZE];
    RegistryTargetText(target, sizeof target, item->root, item->key, value);
    if (!ActedOnOrLeftOut(item->selected, item->index, value ? "delete registry value" : "delete registry key", target))
        return;
    ShowKey(SLOT_REG_KEY, item->key);
    RemoveRegistryKey(item);
}

bool RemoveRegKeys() {
    WalkList(RegKeyList, LAST_TO_FIRST, CANCEL_TESTED, COUNTED, RemoveRegKey);
    return true;
}

void RemoveRegTree(RegTreeItem *item, int32_t) {
    char target[LONG_TEXT_SIZE];
    RegistryTargetText(target, sizeof target, item->root, item->key, nullptr);
    if (!ActedOnOrLeftOut(item->selected, item->index, "delete registry tree", target)) return;
    ShowKey(SLOT_REG_TREE, item->key);
    DeleteRegistryTree(item->key, item->root);
}

// A cancel found here ends the driver: no icon is removed after it.
bool RemoveRegTrees() {
    return WalkList(RegTreeList, LAST_TO_FIRST, CANCEL_TESTED, COUNTED, RemoveRegTree) && !Cancelled();
}

bool iconActedOn;

// The conversation with Program Manager is opened only for the first icon acted on.
void RemoveIcon(IconItem *item, int32_t position) {
    if (!ActedOnOrLeftOut(item->selected, item->index, "remove icon", item->name)) return;
    if (!iconActedOn) ConnectProgramManager();
    iconActedOn = true;
    ShowText(SLOT_ICON, item->name);
    RemoveProgramManagerIcon(position);
}

bool RemoveIcons() {
    iconActedOn = false;
    WalkList(IconList, FIRST_TO_LAST, CANCEL_TESTED, COUNTED, RemoveIcon);
    if (!iconActedOn) return true;
    DisconnectProgramManager();
    ShowStatus(nullptr);  // the bar's last step is painted before the DDE instance goes
    UninitializeProgramManager();
    return true;
}

// The phases in their order. A phase returns false when the driver ends there.
struct Phase {
    const char *what;
    bool (*run)();
};
constexpr Phase kPhases[] = {
    {"start", StartProgress},                      // 1
    {"external programs", RunPrograms},            // 2
    {"services", DeleteServices},                  // 3
    {"database engine", RemoveSubSystem},          // 4
    {"INI files", DeleteIniFiles},                 // 5
    {"INI entries", RestoreIniEdits},              // 6
    {"edited files", RestoreEditedFiles},          // 7
    {"private files: counters", PreparePrivateFiles},  // 8
    {"system files: counters", PrepareSystemFiles},    // 9
    {"private files", RemovePrivateFiles},         // 10
    {"system files", RemoveSystemFiles},           // 11
    {"registration of restored files", RegisterRestoredFiles},  // 12
    {"install log", HoldLog},                      // 13: settled when the walk ends
    {"directories", RemoveDirectories},            // 14
    {"registry values", RestoreRegEdits},          // 15
    {"registry keys", RemoveRegKeys},              // 16
    {"registry trees", RemoveRegTrees},            // 17
    {"icons", RemoveIcons},                        // 18
};
static_assert(sizeof kPhases / sizeof kPhases[0] == 18, "eighteen phases");

}  // namespace

void RunUninstallPhases(const char *logPath) {
    Enter(logPath);
    if (driver.cutBefore) return;
    for (const Phase &phase : kPhases)
        if (!phase.run()) break;
}

void SettleInstallLog() { SettleLog(); }

void PerformUninstall(const char *logPath) {
    RunUninstallPhases(logPath);
    SettleInstallLog();
    CloseLoweredCounters();
}
