// The uninstall driver's decisions: which records a phase acts on and how, over plain records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "log/model.h"
#include "uninstall/shared.h"

// What every decision depends on besides the record itself.
struct DriverRules {
    int32_t method;          // METHOD_AUTOMATIC or METHOD_CUSTOM
    bool rollback;           // rollback mode: only the last installation is undone
    InstallIndex threshold;  // a record is current when its index is at least this
};

// RulesOf - the rules of a run: custom mode never rolls back; the threshold is the section count in
// rollback mode (never below 1) and 1 otherwise.
DriverRules RulesOf(int32_t method, int32_t rollback, uint16_t sectionCount);

// IsChosen - whether a record of the lists the user selects from is acted on: always in automatic
// mode, otherwise when it is selected.
bool IsChosen(const DriverRules &rules, int32_t selected);

// IsActedOn - whether a phase over a list the user selects from acts on a record: chosen and
// current.
bool IsActedOn(const DriverRules &rules, int32_t selected, InstallIndex index);

// IsToBeRestored - whether the last installation made the backup of this file, so that a rollback
// puts it back.
bool IsToBeRestored(const FileItem &item, const DriverRules &rules);

// IsRestoredBefore - whether a file a rollback restores has its backup gone: putting it back deletes
// it (exists is asked only for such a file). An earlier run stopped before it could cut the log did
// so, or the backup is missing (the run's note tells which); either way the file stays as it is,
// and its counter is not lowered.
bool IsRestoredBefore(const FileItem &item, const DriverRules &rules, bool (*exists)(const char *path));

// IsMarkedForRemoval - whether a private file goes through the shared counter check: selected, or
// in automatic mode removed by default or backed up for a rollback.
bool IsMarkedForRemoval(const FileItem &item, const DriverRules &rules);

// IsPrivateFilePrepared - whether a private file goes through the counter check, unregistration
// and device line before the removal phases: marked for removal and copied by a current section.
// Its counter is checked when that too was recorded by a current section.
bool IsPrivateFilePrepared(const FileItem &item, const DriverRules &rules);

// ChecksSystemSharedCounter - whether the shared counter of a current system file is checked before
// the removal phases: when it is selected, or on a new shell for any of them.
bool ChecksSystemSharedCounter(const FileItem &item, const DriverRules &rules, bool newShell);

// SettleSharedOutcome - what the counter check's outcome does to the record: keep empties its path
// (no later phase touches the file) unless it is to be restored; remove selects a system file.
void SettleSharedOutcome(FileItem &item, int outcome, const DriverRules &rules, bool systemFile);

// UnregistersBeforeRemoval - whether the file's registration and device line go with it: always in
// an ordinary uninstall; in a rollback only when the last installation brought the file first.
bool UnregistersBeforeRemoval(const FileItem &item, const DriverRules &rules);

// UnregistersSystemFile - whether a system file is unregistered before the removal, once its
// counter was checked: selected, not kept by its counter, and unregistered under the file's rule.
bool UnregistersSystemFile(const FileItem &item, const DriverRules &rules);

// IsRemovedInPhase - whether the file removal phase acts on the record. A private file goes when
// selected or, in automatic mode, by default or for a restore; a system file only when selected or
// for a restore.
bool IsRemovedInPhase(const FileItem &item, const DriverRules &rules, bool systemFile);

// RestoreRequested - whether the removal puts the last installation's backup back.
bool RestoreRequested(const FileItem &item, const DriverRules &rules);

// IsRegisteredAgain - whether a restored file registers itself again after a rollback.
bool IsRegisteredAgain(const FileItem &item, const DriverRules &rules);

// IsEditedFileRestored - whether a rollback puts an edited file's backup back (backupExists: the
// backup copy is on disk).
bool IsEditedFileRestored(const EditedFileItem &item, const DriverRules &rules, bool backupExists);

// IsFullDirectoryRemoval - whether a directory goes with everything in it (custom mode, or a tree the
// installation made) rather than only where it is empty.
bool IsFullDirectoryRemoval(const DirectoryItem &item, const DriverRules &rules);

// CutDirectoryPath - removes the trailing backslash of a directory record's path in place. Returns
// false when what remains is no directory the uninstall may remove: empty, a drive ("C:", "C:\") or
// the share of a network path ("\\server\share").
bool CutDirectoryPath(char *path);

// AppendStatusKey - appends a registry key to a status line: a key over 48 characters as its first
// 45 and "...".
void AppendStatusKey(char *buffer, size_t size, const char *key);

// MakeProgramCommand - the command line that starts a program the installation asked to run:
// command (a program's path, perhaps followed by arguments) with the program's path in double
// quotes when it holds a blank, so that CreateProcessA cannot take a part before a blank
// ("C:\Program.exe") for the program. The program's path is the longest part of command before a
// blank, or the whole, that isFile finds to be a file, as written or with ".exe" added. A command
// that begins with a quote, or names no such file, is taken as written. False when the line does
// not fit size bytes.
bool MakeProgramCommand(char *buffer, size_t size, const char *command, bool (*isFile)(const char *path));

// What becomes of the install log at the end.
enum LogOutcome : int { LOG_KEEP, LOG_REMOVE, LOG_CUT };

// LogOutcomeOf - automatic mode removes the log unless cancelled; a rollback cuts it back to the
// previous installation (removes it when there was none) unless cancelled; custom mode keeps it.
// A record left undone (RunState recordLeftUndone) keeps it in every mode.
LogOutcome LogOutcomeOf(const DriverRules &rules, bool cancelled, int32_t lastSectionOffset,
                        bool recordLeftUndone);

// The record counts the progress total is made of.
struct CountedLists {
    int32_t services, iniEdits, iniFiles, icons, directories, regEdits, regTrees, systemFiles, regKeys,
        privateFiles;
};

// ProgressTotalOf - the number of records the counted phases walk, or 1 when there are none.
int32_t ProgressTotalOf(const CountedLists &counts);
