// The uninstall driver's decisions, row by row: which records a phase acts on, and how.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/sizes.h"
#include "base/text.h"
#include "ui/pages.h"
#include "uninstall/decisions.h"

namespace {

// Each rule set holds a method, a rollback flag, and the threshold a record's section index must
// reach to be current. In kRollback3 the last of three sections is 3.
const DriverRules kAutomatic = {METHOD_AUTOMATIC, false, 1};
const DriverRules kCustom = {METHOD_CUSTOM, false, 1};
const DriverRules kRollback3 = {METHOD_AUTOMATIC, true, 3};

// A file record with the given indexes (copy, backup, shared counter, self-registration).
FileItem File(int32_t selected, int32_t removeByDefault, InstallIndex copy, InstallIndex backup,
              const char *backupPath, InstallIndex shared = 0, InstallIndex selfRegister = 0) {
    // The item is zeroed, so every index not passed is 0. The path is never empty, because an
    // empty path marks a file the counter check kept.
    FileItem item = {};
    CopyText(item.path, "C:\\APP\\A.DLL");
    CopyText(item.backupPath, backupPath);
    item.selected = selected;
    item.removeByDefault = removeByDefault;
    item.copyIndex = copy;
    item.backupIndex = backup;
    item.sharedCountIndex = shared;
    item.selfRegisterIndex = selfRegister;
    return item;
}

}  // namespace

// Rollback survives only with the automatic method. The threshold is the section count only when
// rolling back with at least one section, and 1 otherwise. The highest 16-bit section number is
// kept as it is.
TEST(DriverRules, CustomNeverRollsBackAndTheThresholdFollowsTheMode) {
    struct {
        const char *context;
        int32_t method, rollback;
        uint16_t sections;
        bool rollbackOut;
        InstallIndex threshold;
    } rows[] = {
        {"automatic", METHOD_AUTOMATIC, 0, 3, false, 1},
        {"automatic rollback of three", METHOD_AUTOMATIC, 1, 3, true, 3},
        {"rollback of one section", METHOD_AUTOMATIC, 1, 1, true, 1},
        {"custom with rollback set", METHOD_CUSTOM, 1, 3, false, 1},
        {"rollback of a log without sections", METHOD_AUTOMATIC, 1, 0, true, 1},
        {"highest section number", METHOD_AUTOMATIC, 1, 0xFFFF, true, 0xFFFF},
    };
    for (const auto &row : rows) {
        DriverRules rules = RulesOf(row.method, row.rollback, row.sections);
        EXPECT_EQ(rules.rollback, row.rollbackOut) << row.context;
        EXPECT_EQ(rules.threshold, row.threshold) << row.context;
        EXPECT_EQ(rules.method, row.method) << row.context;
    }
}

TEST(DriverRules, ChosenAndCurrent) {
    // The automatic method chooses every record; the custom method chooses only a selected one.
    EXPECT_TRUE(IsChosen(kAutomatic, 0));
    EXPECT_TRUE(IsChosen(kCustom, 1));
    EXPECT_FALSE(IsChosen(kCustom, 0));
    // Current: unsigned 16-bit comparison with the threshold.
    struct {
        InstallIndex index, threshold;
        bool current;
    } rows[] = {{1, 1, true}, {0, 1, false}, {2, 3, false}, {3, 3, true}, {0x8000, 3, true}, {0x7FFF, 3, true}};
    for (const auto &row : rows)
        EXPECT_EQ(IsCurrent(row.index, row.threshold), row.current) << row.index << " at " << row.threshold;
}

// Automatic mode marks a file by the log's default, custom mode by the selection, and a rollback
// marks every file. In a rollback, a file is restored only when its backup belongs to the last
// section and a backup path is named. It is removed only when the last section copied it and no
// earlier section's backup stands behind it. Outside a rollback every row unregisters before
// removal; in a rollback only the last section's first copy does.
TEST(DriverRules, PrivateFilesMarkedRestoredAndRemoved) {
    struct {
        const char *context;
        DriverRules rules;
        FileItem item;
        bool marked, restored, removed, restoreRequested, unregisters;
    } rows[] = {
        {"automatic, by default", kAutomatic, File(0, 1, 1, 0, ""), true, false, true, false, true},
        {"automatic, not by default", kAutomatic, File(0, 0, 1, 0, ""), false, false, false, false, true},
        {"custom, selected", kCustom, File(1, 0, 1, 0, ""), true, false, true, false, true},
        {"custom, not selected", kCustom, File(0, 1, 1, 0, ""), false, false, false, false, true},
        {"rollback, backup of the last section", kRollback3, File(0, 0, 3, 3, "C:\\B\\A.DLL"), true, true, true, true,
         false},
        {"rollback, backup of an earlier section", kRollback3, File(0, 0, 3, 2, "C:\\B\\A.DLL"), true, false, false,
         false, false},
        {"rollback, first installed by the last section", kRollback3, File(0, 1, 3, 3, ""), true, false, true, true,
         true},
        {"rollback, file of an earlier section", kRollback3, File(0, 1, 2, 0, ""), true, false, false, false, false},
        {"rollback, reinstalled without backup", kRollback3, File(0, 1, 3, 0, ""), true, false, true, false, false},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(IsMarkedForRemoval(row.item, row.rules), row.marked) << row.context;
        EXPECT_EQ(IsToBeRestored(row.item, row.rules), row.restored) << row.context;
        EXPECT_EQ(IsRemovedInPhase(row.item, row.rules, false), row.removed) << row.context;
        EXPECT_EQ(RestoreRequested(row.item, row.rules), row.restoreRequested) << row.context;
        EXPECT_EQ(UnregistersBeforeRemoval(row.item, row.rules), row.unregisters) << row.context;
    }
}

// In the system phase a system file goes only when it is selected or restored by a rollback. A
// selection does not reach a file of an earlier section.
TEST(DriverRules, SystemFilesNeedASelectionOrARestore) {
    struct {
        const char *context;
        DriverRules rules;
        FileItem item;
        bool removed;
    } rows[] = {
        {"automatic alone", kAutomatic, File(0, 1, 1, 0, ""), false},
        {"selected", kAutomatic, File(1, 0, 1, 0, ""), true},
        {"restored in a rollback", kRollback3, File(0, 0, 3, 3, "C:\\B\\S.DLL"), true},
        {"selected, earlier section", kRollback3, File(1, 0, 2, 0, ""), false},
    };
    for (const auto &row : rows) EXPECT_EQ(IsRemovedInPhase(row.item, row.rules, true), row.removed) << row.context;
    FileItem emptied = File(1, 1, 1, 0, "");
    emptied.path[0] = '\0';
    EXPECT_FALSE(IsRemovedInPhase(emptied, kAutomatic, false)) << "a kept file has an empty path";
}

TEST(DriverRules, SharedCounterCheckAndItsOutcome) {
    // Private files: marked, and copied by a current section.
    EXPECT_TRUE(IsPrivateFilePrepared(File(0, 1, 1, 0, ""), kAutomatic));
    EXPECT_FALSE(IsPrivateFilePrepared(File(0, 0, 1, 0, ""), kCustom)) << "not marked";
    EXPECT_TRUE(IsPrivateFilePrepared(File(0, 1, 3, 0, ""), kRollback3));
    EXPECT_FALSE(IsPrivateFilePrepared(File(0, 1, 2, 0, ""), kRollback3)) << "copied by an earlier section";
    // System files: selected, or any current one on a new shell.
    EXPECT_TRUE(ChecksSystemSharedCounter(File(0, 0, 1, 0, "", 1), kAutomatic, true));
    EXPECT_FALSE(ChecksSystemSharedCounter(File(0, 0, 1, 0, "", 1), kAutomatic, false));
    EXPECT_TRUE(ChecksSystemSharedCounter(File(1, 0, 1, 0, "", 1), kCustom, false));

    // KEEP empties the path unless the file is to be restored. REMOVE keeps the path and selects a
    // system file, so the system phase removes it. NOT_COUNTED keeps the path and leaves the
    // selection as it was.
    struct {
        const char *context;
        DriverRules rules;
        FileItem item;
        int outcome;
        bool system;
        bool pathKept;
        int32_t selected;
    } rows[] = {
        {"keep", kAutomatic, File(0, 1, 1, 0, ""), SHARED_FILE_KEEP, false, false, 0},
        {"keep, to be restored", kRollback3, File(0, 0, 3, 3, "C:\\B\\A.DLL"), SHARED_FILE_KEEP, false, true, 0},
        {"keep, backup of an earlier section", kRollback3, File(0, 0, 3, 2, "C:\\B\\A.DLL"), SHARED_FILE_KEEP, false, false,
         0},
        {"remove, system file", kAutomatic, File(0, 0, 1, 0, ""), SHARED_FILE_REMOVE, true, true, 1},
        {"remove, private file", kAutomatic, File(0, 1, 1, 0, ""), SHARED_FILE_REMOVE, false, true, 0},
        {"not counted", kAutomatic, File(0, 0, 1, 0, ""), SHARED_FILE_NOT_COUNTED, true, true, 0},
    };
    // The rows are copied, because SettleSharedOutcome changes the item it is given.
    for (auto row : rows) {
        SettleSharedOutcome(row.item, row.outcome, row.rules, row.system);
        EXPECT_EQ(row.item.path[0] != '\0', row.pathKept) << row.context << ": path \"" << row.item.path << "\"";
        EXPECT_EQ(row.item.selected, row.selected) << row.context;
    }
}

TEST(DriverRules, RegistrationAndEditedFilesInARollback) {
    // A file is registered again only in a rollback, when it has a named backup of the last
    // section and was self-registered by that same section.
    EXPECT_TRUE(IsRegisteredAgain(File(0, 0, 3, 3, "C:\\B\\A.DLL", 0, 3), kRollback3));
    EXPECT_FALSE(IsRegisteredAgain(File(0, 0, 3, 3, "C:\\B\\A.DLL", 0, 2), kRollback3)) << "registered earlier";
    EXPECT_FALSE(IsRegisteredAgain(File(0, 0, 3, 3, "", 0, 3), kRollback3)) << "no backup";
    EXPECT_FALSE(IsRegisteredAgain(File(0, 0, 1, 1, "C:\\B\\A.DLL", 0, 1), kAutomatic)) << "no rollback";

    // An edited file is restored only in a rollback, only for the last section, and only while its
    // backup exists.
    EditedFileItem edited = {};
    edited.index = 3;
    EXPECT_TRUE(IsEditedFileRestored(edited, kRollback3, true));
    EXPECT_FALSE(IsEditedFileRestored(edited, kRollback3, false)) << "backup gone";
    EXPECT_FALSE(IsEditedFileRestored(edited, kAutomatic, true)) << "only in a rollback";
    edited.index = 2;
    EXPECT_FALSE(IsEditedFileRestored(edited, kRollback3, true)) << "earlier section";
}

namespace {
// Counts calls to the existence check, to show whether the disk is asked.
int existsAsked;
// The comma expression counts the call and then gives the answer.
bool BackupThere(const char *) { return ++existsAsked, true; }
bool BackupGone(const char *) { return ++existsAsked, false; }
}  // namespace

// A file whose backup a rollback puts back was restored already when that backup is gone; the disk
// is asked only about such a file.
TEST(DriverRules, RestoredBeforeWhenTheBackupIsGone) {
    // Only the first two rows, a named backup of the last section in a rollback, reach the
    // existence check; the others are decided without it.
    const struct {
        const char *context;
        FileItem item;
        DriverRules rules;
        bool (*exists)(const char *);
        bool restoredBefore;
        int asked;
    } rows[] = {
        {"backup gone", File(0, 0, 3, 3, "C:\\B\\A.DLL"), kRollback3, BackupGone, true, 1},
        {"backup there", File(0, 0, 3, 3, "C:\\B\\A.DLL"), kRollback3, BackupThere, false, 1},
        {"backup of an earlier section", File(0, 0, 3, 2, "C:\\B\\A.DLL"), kRollback3, BackupGone, false, 0},
        {"no backup named", File(0, 0, 3, 3, ""), kRollback3, BackupGone, false, 0},
        {"no rollback", File(1, 0, 1, 1, "C:\\B\\A.DLL"), kAutomatic, BackupGone, false, 0},
    };
    for (const auto &row : rows) {
        existsAsked = 0;
        EXPECT_EQ(IsRestoredBefore(row.item, row.rules, row.exists), row.restoredBefore) << row.context;
        EXPECT_EQ(existsAsked, row.asked) << row.context;
    }
}

// A directory with a tree index is removed whole; the log's own directory is removed whole only in
// custom mode.
TEST(DriverRules, DirectoriesFullOrEmptyAndTheirPaths) {
    DirectoryItem tree = {};
    tree.treeIndex = 1;
    DirectoryItem own = {};  // the log's own directory: no tree index
    own.index = OWN_DIRECTORY_INDEX;
    EXPECT_TRUE(IsFullDirectoryRemoval(tree, kAutomatic));
    EXPECT_FALSE(IsFullDirectoryRemoval(own, kAutomatic));
    EXPECT_TRUE(IsFullDirectoryRemoval(own, kCustom));
    EXPECT_TRUE(IsCurrent(own.index, 3)) << "the own directory is current in every rollback";

    // CutDirectoryPath drops one trailing backslash in place and says whether what is left may be
    // removed. A drive root such as "C:\" becomes "C:" and is refused, as are "\", the empty path
    // and the root of a share. A folder under a share may go.
    struct {
        const char *path;
        bool removable;
        const char *cut;
    } rows[] = {
        {"C:\\APP\\", true, "C:\\APP"},
        {"C:\\APP\\DATA\\", true, "C:\\APP\\DATA"},
        {"C:\\", false, "C:"},
        {"C:", false, "C:"},
        {"\\", false, ""},
        {"", false, ""},
        {"\\\\SERVER\\SHARE\\", false, "\\\\SERVER\\SHARE"},
        {"\\\\SERVER\\SHARE\\KU\\", true, "\\\\SERVER\\SHARE\\KU"},
    };
    for (const auto &row : rows) {
        // A writable copy, because the path is cut in place.
        char path[260];
        CopyText(path, row.path);
        EXPECT_EQ(CutDirectoryPath(path), row.removable) << "\"" << row.path << "\"";
        EXPECT_STREQ(path, row.cut) << "\"" << row.path << "\"";
    }
}

// Keys of up to 48 characters are appended whole. A longer key keeps its first 45 characters and
// gains "...", 48 in all, so 49 k's become 45 k's and the dots.
TEST(DriverRules, StatusKeysOverFortyEightCharactersAreCut) {
    // of60 is a 16-character prefix followed by 44 x's, 60 characters in all.
    std::string of48(48, 'k'), of49(49, 'k'), of60 = "Software\\Korvel\\" + std::string(44, 'x');
    struct {
        std::string key;
        std::string shown;
    } rows[] = {
        {"Software\\Korvel", "Software\\Korvel"},
        {of48, of48},
        {of49, std::string(45, 'k') + "..."},
        {of60, of60.substr(0, 45) + "..."},
    };
    for (const auto &row : rows) {
        char line[1024] = "Removing Registration Database Key:\r\n";
        AppendStatusKey(line, sizeof line, row.key.c_str());
        EXPECT_EQ(std::string(line), "Removing Registration Database Key:\r\n" + row.shown) << row.key.size();
    }
    // A small buffer is never written past.
    char small[12];
    memset(small, 0xbd, sizeof small);
    small[0] = '\0';
    // Only 10 of the 12 bytes are given. "Software\" is 9 characters plus the terminator, filling
    // exactly 10, and the byte at index 10 must keep its fill.
    AppendStatusKey(small, 10, of60.c_str());
    EXPECT_STREQ(small, "Software\\");
    EXPECT_EQ(static_cast<unsigned char>(small[10]), 0xbd);
}

// A cancel or a record left undone keeps the log, and custom mode always keeps it. An automatic
// run removes it whatever the offset, and so does a rollback of one section. A rollback of more
// sections gives LOG_CUT, here with offset 812.
TEST(DriverRules, WhatBecomesOfTheLog) {
    struct {
        const char *context;
        DriverRules rules;
        bool cancelled;
        int32_t offset;
        bool undone;  // a record was left undone
        LogOutcome outcome;
    } rows[] = {
        {"automatic", kAutomatic, false, 0, false, LOG_REMOVE},
        {"automatic, offset ignored", kAutomatic, false, 500, false, LOG_REMOVE},
        {"automatic, cancelled", kAutomatic, true, 0, false, LOG_KEEP},
        {"custom", kCustom, false, 0, false, LOG_KEEP},
        {"rollback of one section", {METHOD_AUTOMATIC, true, 1}, false, 0, false, LOG_REMOVE},
        {"rollback of three", kRollback3, false, 812, false, LOG_CUT},
        {"rollback, cancelled", kRollback3, true, 812, false, LOG_KEEP},
        {"automatic, a record left undone", kAutomatic, false, 0, true, LOG_KEEP},
        {"rollback of one section, a record left undone", {METHOD_AUTOMATIC, true, 1}, false, 0, true, LOG_KEEP},
        {"rollback of three, a record left undone", kRollback3, false, 812, true, LOG_KEEP},
        {"custom, a record left undone", kCustom, false, 0, true, LOG_KEEP},
    };
    for (const auto &row : rows)
        EXPECT_EQ(LogOutcomeOf(row.rules, row.cancelled, row.offset, row.undone), row.outcome) << row.context;
}

// The total is the sum of the ten counts and never below 1. The counts 1 to 10 sum to 55, and an
// empty set gives 1, not 0.
TEST(DriverRules, ProgressTotalCountsTenLists) {
    EXPECT_EQ(ProgressTotalOf(CountedLists{}), 1) << "empty lists";
    EXPECT_EQ(ProgressTotalOf(CountedLists{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 55);
    EXPECT_EQ(ProgressTotalOf(CountedLists{0, 0, 0, 0, 0, 0, 0, 0, 0, 4096}), 4096);
}

// The decisions the driver and kuninst-log's preview share beyond the single predicates: a record
// acted on, a private file that goes through the steps before its removal, a system file
// unregistered before it goes.
TEST(DriverRules, ActedOnPreparedAndSystemUnregistration) {
    // A record is acted on when it is both chosen and current. Automatic mode needs a section
    // index at the threshold, custom mode needs a selection, and a rollback of three needs an
    // index of 3 or more, which 0x7FFF is.
    struct {
        const char *context;
        DriverRules rules;
        int32_t selected;
        InstallIndex index;
        bool actedOn;
    } records[] = {
        {"automatic, current", kAutomatic, 0, 1, true},
        {"automatic, no section", kAutomatic, 0, 0, false},
        {"custom, not selected", kCustom, 0, 1, false},
        {"custom, selected", kCustom, 1, 2, true},
        {"rollback, earlier section", kRollback3, 0, 2, false},
        {"rollback, own directory entry", kRollback3, 0, 0x7FFF, true},
    };
    for (const auto &row : records)
        EXPECT_EQ(IsActedOn(row.rules, row.selected, row.index), row.actedOn) << row.context;

    // In these rows a selected file is unregistered as a system file unless a backup of the last
    // section is named for it; an unselected file is not. Preparation needs a mark and a current
    // copy, so in automatic mode a file whose log does not remove it by default is not prepared.
    struct {
        const char *context;
        DriverRules rules;
        FileItem item;
        bool prepared, systemUnregistered;
    } files[] = {
        {"automatic, by default", kAutomatic, File(0, 1, 1, 0, ""), true, false},
        {"automatic, selected system file", kAutomatic, File(1, 0, 1, 0, ""), true, true},
        {"automatic, installed over a file", kAutomatic, File(0, 0, 1, 1, "C:\\B\\A.DLL"), false, false},
        {"rollback, earlier section", kRollback3, File(1, 1, 2, 2, ""), false, true},
        {"rollback, backup of the last section", kRollback3, File(1, 0, 3, 3, "C:\\B\\A.DLL"), true, false},
        {"rollback, first installed by the last section", kRollback3, File(1, 1, 3, 3, ""), true, true},
    };
    for (const auto &row : files) {
        EXPECT_EQ(IsPrivateFilePrepared(row.item, row.rules), row.prepared) << row.context;
        EXPECT_EQ(UnregistersSystemFile(row.item, row.rules), row.systemUnregistered) << row.context;
    }
    FileItem kept = File(1, 0, 1, 0, "");
    kept.path[0] = '\0';
    EXPECT_FALSE(UnregistersSystemFile(kept, kAutomatic)) << "a file its counter kept is not unregistered";
}

namespace {
// The files of a machine without short names, for the program command test.
bool IsListedFile(const char *path) {
    // The existence check for these cases. Exactly these five paths count as files, among them
    // C:\Program.exe, which a path cut at its first blank would reach.
    for (const char *file : {"C:\\Program Files\\Acme\\clean.exe", "C:\\Acme\\setup.exe", "C:\\My Tools\\x y.exe",
                             "C:\\Program.exe", "C:\\Program Files\\Acme\\helper.exe"})
        if (EqualsNoCase(path, file)) return true;
    return false;
}
}  // namespace

// A program's path that keeps a blank is quoted, so that no shorter path before a blank (here a
// planted C:\Program.exe) is started in its place.
TEST(DriverRules, ProgramCommandQuotesAPathWithBlanks) {
    // A command whose file is found at a blank is quoted up to that file, and "helper" is found as
    // helper.exe. A command without blanks, one already quoted, one whose file is not found and a
    // bare program name all stay as written.
    const struct Case {
        const char *context, *command, *expected;
    } cases[] = {
        {"path with blanks and arguments", "C:\\Program Files\\Acme\\clean.exe /all", "\"C:\\Program Files\\Acme\\clean.exe\" /all"},
        {"path with blanks alone", "C:\\Program Files\\Acme\\clean.exe", "\"C:\\Program Files\\Acme\\clean.exe\""},
        {"without its extension", "C:\\Program Files\\Acme\\helper -q", "\"C:\\Program Files\\Acme\\helper\" -q"},
        {"blank in the file name", "C:\\My Tools\\x y.exe a b", "\"C:\\My Tools\\x y.exe\" a b"},
        {"arguments naming another path", "C:\\Program Files\\Acme\\clean.exe C:\\Program Files\\Acme\\helper.exe",
         "\"C:\\Program Files\\Acme\\clean.exe\" C:\\Program Files\\Acme\\helper.exe"},
        {"two blanks before the arguments", "C:\\Program Files\\Acme\\clean.exe  /x", "\"C:\\Program Files\\Acme\\clean.exe\"  /x"},
        {"no blank in the path", "C:\\Acme\\setup.exe /remove", "C:\\Acme\\setup.exe /remove"},
        {"already quoted", "\"C:\\Program Files\\Acme\\clean.exe\" /all", "\"C:\\Program Files\\Acme\\clean.exe\" /all"},
        {"no file found: as written", "C:\\Gone Folder\\old.exe /x", "C:\\Gone Folder\\old.exe /x"},
        {"a program on the search path", "notepad readme.txt", "notepad readme.txt"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        char buffer[LONG_TEXT_SIZE];
        // Each case fits the buffer, so each call must succeed.
        EXPECT_TRUE(MakeProgramCommand(buffer, sizeof buffer, c.command, IsListedFile)) << c.context;
        EXPECT_STREQ(buffer, c.expected) << c.context;
    }
    char small[32];
    // Quoted, the path is 33 characters and needs 34 bytes with the terminator. Unquoted, its 31
    // characters would fill the 32 bytes exactly, so success here would mean a cut or unquoted
    // command.
    EXPECT_FALSE(MakeProgramCommand(small, sizeof small, "C:\\Program Files\\Acme\\clean.exe", IsListedFile))
        << "a cut command line was accepted: " << small;
}

// The report's reason for a record a phase passes over: the selection in custom mode, otherwise the
// installation the record belongs to; a file also by its log's default and by being a system file.
TEST(DriverRules, LeftOutReasons) {
    // The plain reason follows the mode: the selection in custom mode, the recording in automatic
    // mode, and the last installation in a rollback.
    EXPECT_STREQ(LeftOutReason(kCustom, 0), "not selected");
    EXPECT_STREQ(LeftOutReason(kAutomatic, 0), "no installation of the log recorded it");
    EXPECT_STREQ(LeftOutReason(kRollback3, 1), "not of the last installation");
    struct {
        const char *context;
        FileItem item;
        DriverRules rules;
        bool systemFile;
        const char *reason;  // null: removed, or kept by its counter and reported there
    } rows[] = {
        {"automatic, removed by default", File(0, 1, 1, 0, ""), kAutomatic, false, nullptr},
        {"automatic, not by default", File(0, 0, 1, 0, ""), kAutomatic, false, "the log does not remove it by default"},
        {"automatic, a system file", File(0, 1, 1, 0, ""), kAutomatic, true, "a system file: removed only when selected"},
        {"custom, not selected", File(0, 1, 1, 0, ""), kCustom, false, "not selected"},
        {"custom, selected", File(1, 0, 1, 0, ""), kCustom, true, nullptr},
        {"rollback, an older installation's", File(0, 1, 2, 0, ""), kRollback3, false, "not of the last installation"},
        {"rollback, restored", File(0, 0, 3, 3, "C:\\APP\\A.BAK"), kRollback3, true, nullptr},
    };
    for (const auto &row : rows) {
        const char *reason = FileLeftOutReason(row.item, row.rules, row.systemFile);
        EXPECT_STREQ(reason, row.reason) << row.context;
        // In each row a reason is given exactly when the file is not removed in that phase.
        EXPECT_EQ(reason == nullptr, IsRemovedInPhase(row.item, row.rules, row.systemFile)) << row.context;
    }
    FileItem kept = File(0, 1, 1, 0, "");
    kept.path[0] = '\0';  // the counter check kept it and said so
    EXPECT_EQ(FileLeftOutReason(kept, kAutomatic, false), nullptr);
}
