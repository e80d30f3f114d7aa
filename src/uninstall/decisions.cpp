/*
 * Decision functions for the uninstall driver: each takes a record and the run's DriverRules and
 * answers whether a phase acts on it, why it is left out, or what becomes of the install log.
 * RulesOf builds the rules once from the method, the rollback flag and the section count, and most
 * other tests compare record indexes against its threshold through IsCurrent. The rest shape text:
 * trimming a directory path, shortening a registry key for a status line, and quoting a program
 * path that holds a blank. File existence is asked only through the exists and isFile callbacks
 * passed in.
 */
#include "uninstall/decisions.h"

#include <cstring>

#include "base/sizes.h"
#include "base/text.h"
#include "ui/pages.h"

namespace {

// A longer key keeps 45 characters so that, with the three dots, the shown text is exactly 48.
enum : size_t { STATUS_KEY_LIMIT = 48, STATUS_KEY_KEPT = 45 };

bool IsAutomatic(const DriverRules &rules) { return rules.method == METHOD_AUTOMATIC; }

}  // namespace

DriverRules RulesOf(int32_t method, int32_t rollback, uint16_t sectionCount) {
    DriverRules rules;
    rules.method = method;
    // Custom mode overrides the flag: method custom with rollback 1 still gives rollback false.
    rules.rollback = method != METHOD_CUSTOM && rollback != 0;
    // Rollback with 3 sections gives threshold 3, so only the last installation's records are
    // current; rollback with 0 or 1 section, or no rollback, gives 1.
    rules.threshold = rules.rollback && sectionCount > 1 ? sectionCount : 1;
    return rules;
}

bool IsChosen(const DriverRules &rules, int32_t selected) { return IsAutomatic(rules) || selected != 0; }

bool IsActedOn(const DriverRules &rules, int32_t selected, InstallIndex index) {
    return IsChosen(rules, selected) && IsCurrent(index, rules.threshold);
}

bool IsToBeRestored(const FileItem &item, const DriverRules &rules) {
    // The backup index must equal the threshold exactly, so only a backup the last installation
    // made is put back; an empty backupPath leaves nothing to restore.
    return rules.rollback && item.backupIndex == rules.threshold && item.backupPath[0] != '\0';
}

bool IsRestoredBefore(const FileItem &item, const DriverRules &rules, bool (*exists)(const char *path)) {
    // The && keeps exists from being called unless the file is one a rollback restores.
    return IsToBeRestored(item, rules) && !exists(item.backupPath);
}

bool IsMarkedForRemoval(const FileItem &item, const DriverRules &rules) {
    if (item.selected) return true;
    // The mode only matters for unselected files.
    return IsAutomatic(rules) && (item.removeByDefault || (rules.rollback && item.backupPath[0] != '\0'));
}

bool IsPrivateFilePrepared(const FileItem &item, const DriverRules &rules) {
    return IsMarkedForRemoval(item, rules) && IsCurrent(item.copyIndex, rules.threshold);
}

bool ChecksSystemSharedCounter(const FileItem &item, const DriverRules &rules, bool newShell) {
    return (item.selected || newShell) && IsCurrent(item.copyIndex, rules.threshold) &&
           IsCurrent(item.sharedCountIndex, rules.threshold);
}

void SettleSharedOutcome(FileItem &item, int outcome, const DriverRules &rules, bool systemFile) {
    // Emptying the path is how keep is passed on: IsRemovedInPhase and FileLeftOutReason both
    // return early on an empty path. A file to be restored keeps its path so the removal phase can
    // still put its backup back.
    if (outcome == SHARED_FILE_KEEP && !IsToBeRestored(item, rules)) item.path[0] = '\0';
    if (outcome == SHARED_FILE_REMOVE && systemFile) item.selected = 1;
}

bool UnregistersBeforeRemoval(const FileItem &item, const DriverRules &rules) {
    // In a rollback, only a file with equal copy and backup indexes and no backup path is
    // unregistered.
    return !rules.rollback || (item.backupIndex == item.copyIndex && item.backupPath[0] == '\0');
}

bool UnregistersSystemFile(const FileItem &item, const DriverRules &rules) {
    return item.selected && item.path[0] != '\0' && UnregistersBeforeRemoval(item, rules);
}

bool IsRemovedInPhase(const FileItem &item, const DriverRules &rules, bool systemFile) {
    // A path emptied by the counter check, or a copy from a section that is not current, is never
    // removed.
    if (item.path[0] == '\0' || !IsCurrent(item.copyIndex, rules.threshold)) return false;
    if (item.selected || IsToBeRestored(item, rules)) return true;
    // removeByDefault applies only to private files; a system file in automatic mode still needs
    // selection or a restore.
    return !systemFile && IsAutomatic(rules) && item.removeByDefault;
}

// Why a record of a section the run does not undo is passed over.
static const char *NotCurrentReason(const DriverRules &rules) {
    return rules.rollback ? "not of the last installation" : "no installation of the log recorded it";
}

const char *LeftOutReason(const DriverRules &rules, int32_t selected) {
    return !IsChosen(rules, selected) ? "not selected" : NotCurrentReason(rules);
}

const char *FileLeftOutReason(const FileItem &item, const DriverRules &rules, bool systemFile) {
    // nullptr means no report line: the record was settled earlier or is removed. The checks then
    // follow IsRemovedInPhase, so each other case gets one reason.
    if (item.path[0] == '\0' || IsRemovedInPhase(item, rules, systemFile)) return nullptr;
    if (!IsCurrent(item.copyIndex, rules.threshold)) return NotCurrentReason(rules);
    if (!IsAutomatic(rules)) return "not selected";
    return systemFile ? "a system file: removed only when selected" : "the log does not remove it by default";
}

bool RestoreRequested(const FileItem &item, const DriverRules &rules) {
    return rules.rollback && item.backupIndex == rules.threshold;
}

bool IsRegisteredAgain(const FileItem &item, const DriverRules &rules) {
    return rules.rollback && item.path[0] != '\0' && item.backupPath[0] != '\0' &&
           item.backupIndex == rules.threshold && IsCurrent(item.copyIndex, rules.threshold) &&
           IsCurrent(item.selfRegisterIndex, rules.threshold);
}

bool IsEditedFileRestored(const EditedFileItem &item, const DriverRules &rules, bool backupExists) {
    return rules.rollback && IsCurrent(item.index, rules.threshold) && backupExists;
}

bool IsFullDirectoryRemoval(const DirectoryItem &item, const DriverRules &rules) {
    return rules.method == METHOD_CUSTOM || IsCurrent(item.treeIndex, rules.threshold);
}

bool CutDirectoryPath(char *path) {
    size_t length = strlen(path);
    // Only one trailing backslash goes: "C:\" becomes "C:", which the drive test then refuses.
    if (length > 0 && path[length - 1] == '\\') path[--length] = '\0';
    if (length == 0 || (length == 2 && path[1] == ':')) return false;
    if (path[0] == '\\' && path[1] == '\\') {
        // "\\server\share" is the root of a network drive: it needs a third backslash to go deeper.
        const char *share = strchr(path + 2, '\\');
        // "\\server\share\dir" passes; "\\server\share" and "\\server" return false.
        return share && strchr(share + 1, '\\');
    }
    return true;
}

void AppendStatusKey(char *buffer, size_t size, const char *key) {
    std::string_view text(key);
    // A 48-character key is appended whole; a 49-character one becomes 45 characters and "...".
    if (text.size() <= STATUS_KEY_LIMIT) {
        AppendText(buffer, size, text);
        return;
    }
    AppendText(buffer, size, text.substr(0, STATUS_KEY_KEPT));
    AppendText(buffer, size, "...");
}

// Whether the first length characters of command name a file, as written or with ".exe" added.
static bool NamesFile(const char *command, size_t length, bool (*isFile)(const char *path)) {
    char path[LONG_TEXT_SIZE];
    if (!CopyText(path, sizeof path, std::string_view(command, length))) return false;
    return isFile(path) || (AppendText(path, sizeof path, ".exe") && isFile(path));
}

// The length of the program's path at the start of command; 0 when no part of it names a file.
static size_t ProgramPathLength(const char *command, bool (*isFile)(const char *path)) {
    // From the whole command back to its first blank: the longest path wins, so that a blank
    // inside the path is never taken for the end of it.
    for (size_t length = strlen(command); length > 0; length--) {
        // Only prefixes ending at the end of command or just before a blank are tried, skipping
        // runs of blanks. For "C:\My App\run.exe -x" the whole is tried first, then "C:\My
        // App\run.exe".
        if ((command[length] != '\0' && command[length] != ' ') || command[length - 1] == ' ') continue;
        if (NamesFile(command, length, isFile)) return length;
    }
    return 0;
}

bool MakeProgramCommand(char *buffer, size_t size, const char *command, bool (*isFile)(const char *path)) {
    // A quoted command gets length 0, so program is empty and the command is copied as written, as
    // when no prefix names a file.
    size_t length = command[0] == '"' ? 0 : ProgramPathLength(command, isFile);
    std::string_view program(command, length);
    if (program.find(' ') == std::string_view::npos) return CopyText(buffer, size, command);
    // "C:\My App\run.exe -x" becomes "\"C:\My App\run.exe\" -x".
    return CopyText(buffer, size, "\"") && AppendText(buffer, size, program) && AppendText(buffer, size, "\"") &&
           AppendText(buffer, size, command + length);
}

LogOutcome LogOutcomeOf(const DriverRules &rules, bool cancelled, int32_t lastSectionOffset,
                        bool recordLeftUndone) {
    // After a cancel the last installation is only partly undone: its records must stay readable
    // for the next run, in a rollback as in an ordinary uninstall. So must a record left undone.
    if (cancelled || recordLeftUndone || rules.method != METHOD_AUTOMATIC) return LOG_KEEP;
    // A last section at offset 0 or below has no earlier installation before it, so the log is
    // removed rather than cut to nothing.
    if (!rules.rollback || lastSectionOffset <= 0) return LOG_REMOVE;
    return LOG_CUT;
}

int32_t ProgressTotalOf(const CountedLists &c) {
    int32_t total = c.services + c.iniEdits + c.iniFiles + c.icons + c.directories + c.regEdits + c.regTrees +
                    c.systemFiles + c.regKeys + c.privateFiles;
    // With every list empty the total is 1, never 0.
    return total > 0 ? total : 1;
}
