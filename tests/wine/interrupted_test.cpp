// A silent uninstall and a silent rollback killed part-way and started again with the same command
// end where an uninterrupted run ends: the machine is the same, item by item. The product has a few
// hundred files and a hundred registry values, so that the run (10 ms after each status line) lasts
// a few seconds; the kill comes when a given share of the files, or of the values (removed after the
// folders), has gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"
#include "machine.h"
#include "product.h"

using namespace e2e;

namespace {

constexpr int kFolders = 3;         // APP, APP\DATA, APP\LIB
constexpr int kFilesPerFolder = 60;  // installed by the first installation
constexpr int kUpgraded = 35;       // per folder: replaced by the upgrade, the old file backed up
constexpr int kAdded = 25;          // per folder: brought by the upgrade
constexpr int kValues = 100;        // registry values the undone installation created
// Another program's counter, which no run may touch.
constexpr char kOtherShared[] = "C:\\KUTEST-OTHER\\OTHER.DLL";
constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

enum Kind { UNINSTALL, ROLLBACK };
// Where the run is when it is stopped: removing files (before the log is settled), or removing
// registry values (after the folders, where the log has been settled in the design's order).
enum Stage { FILES, VALUES };

const char *const kSubfolders[kFolders] = {"", "DATA\\", "LIB\\"};

std::string Numbered(const char *prefix, int n) {
    char name[16];
    snprintf(name, sizeof name, "%s%03d.DAT", prefix, n);
    return name;
}

// Files in a folder (not below it) whose names match the pattern.
int FilesIn(const std::string &folder, const char *pattern) {
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) count++;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// The product: its files in three folders, a created and a changed INI entry, a created and a
// changed registry value; for a rollback, an upgrade that replaced files (backups in BACKUP) and
// brought new ones (in NEW folders), and changed the entry and the value again.
struct Product {
    const Sandbox &box;
    Kind kind;
    std::string regKey;
    SharedCounters counters;

    Product(const Sandbox &sandbox, Kind k, const std::string &name)
        : box(sandbox), kind(k), regKey("Software\\KorvelInterruptedTest\\" + name) {}
    ~Product() { Clear(); }

    std::string At(const std::string &relative) const { return box.Path(relative); }
    std::string ValuesKey() const { return regKey + "\\Values"; }
    std::string Command() const { return (kind == ROLLBACK ? "/S /R " : "/S ") + At("APP\\INSTALL.LOG"); }

    MachineScope Scope() const {
        MachineScope scope;
        scope.folders = {At("APP"), At("BACKUP")};
        scope.iniFiles = {At("SHARED.INI")};
        scope.regKeys = {{HKEY_CURRENT_USER, regKey}};
        scope.sharedFiles = {kOtherShared};
        for (int f = 0; f < kFolders; f++)
            for (const std::string &file : CountedFiles(f)) scope.sharedFiles.push_back(file);
        return scope;
    }

    // The program the last installation asks to run at uninstall time: it adds a line to RUNS.TXT
    // each time it runs.
    std::string Runs() const { return ReadTextFile(At("RUNS.TXT")); }
    int RunCount() const {
        const std::string runs = Runs();
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    bool ForgetRuns() const { return DeleteFileA(At("RUNS.TXT").c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }
    void Execute(ProductInstall &install) const { install.Execute(At("RUN.EXE") + " " + At("RUNS.TXT") + " once", ""); }

    void Clear() {
        DeleteFileA(At("RUNS.TXT").c_str());
        RemoveTree(At("APP"));
        RemoveTree(At("BACKUP"));
        DeleteFileA(At("SHARED.INI").c_str());
        RemoveRegTree(HKEY_CURRENT_USER, regKey);
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, kOtherShared);
            RegCloseKey(key);
        }
    }

    // In each folder, a file other programs share too (counter 3: it stays) and one whose counter runs
    // out (1: a silent run keeps it): for an uninstall two of the first installation's files, for a
    // rollback two the upgrade brought. Their counters are lowered before any file goes.
    std::vector<std::string> CountedFiles(int f) const {
        std::string folder = "APP\\" + std::string(kSubfolders[f]) + (kind == ROLLBACK ? "NEW\\" : "");
        const char *prefix = kind == ROLLBACK ? "N" : "F";
        return {At(folder + Numbered(prefix, 0)), At(folder + Numbered(prefix, 1))};
    }

    bool SetCounters() {
        for (int f = 0; f < kFolders; f++) {
            std::vector<std::string> files = CountedFiles(f);
            if (!counters.Set(files[0], 3) || !counters.Set(files[1], 1)) return false;
        }
        return true;
    }

    // What the machine held before, then the installations, recorded in the log.
    bool Install() {
        Clear();
        DWORD count = 2;
        ProductInstall install(At("APP\\INSTALL.LOG"), "Korvel Interrupted Test Installation");
        if (!WriteTextFile(At("SHARED.INI"), "[Shared]\r\nOwner=Nobody\r\nOther=user's\r\n[Mine]\r\nKeep=user's\r\n") ||
            !SetRegText(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "Nobody") ||
            !SetRegData(HKEY_LOCAL_MACHINE, kSharedDlls, kOtherShared, REG_DWORD,
                        std::string(reinterpret_cast<const char *>(&count), sizeof count)) ||
            !FirstInstallation(install))
            return false;
        if (kind == ROLLBACK && !Upgrade(install)) return false;
        Execute(install);
        return CopyFileA(WindowsPath(KU_RECORD_RUN_FILE).c_str(), At("RUN.EXE").c_str(), FALSE) && SetCounters() &&
               install.Save() && WriteTextFile(At("APP\\NOTES.TXT"), "the user's notes");
    }

    bool FirstInstallation(ProductInstall &install) {
        for (const char *sub : kSubfolders) {
            if (!install.MakeDir(At("APP\\" + std::string(sub)))) return false;
            for (int n = 0; n < kFilesPerFolder; n++)
                if (!install.CopyFile(At("APP\\" + std::string(sub) + Numbered("F", n)), "first " + std::to_string(n)))
                    return false;
        }
        if (kind == UNINSTALL && !NewValues(install)) return false;
        return install.NewIni(At("APP\\APP.INI"), "Options", "Colour", "Blue") &&
               install.ChangeIni(At("SHARED.INI"), "Shared", "Owner", "App", "Nobody") &&
               install.NewRegValue(HKEY_CURRENT_USER, regKey + "\\App", "Version", "1.0") &&
               install.ChangeRegValue(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "App", "Nobody");
    }

    // Values the uninstall or the rollback removes one by one, each with its status line.
    bool NewValues(ProductInstall &install) {
        for (int n = 0; n < kValues; n++)
            if (!install.NewRegValue(HKEY_CURRENT_USER, ValuesKey(), "V" + std::to_string(n), std::to_string(n)))
                return false;
        return true;
    }

    int ValuesToGo() const {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, ValuesKey().c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
        DWORD count = 0;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        return static_cast<int>(count);
    }

    int ToGo(Stage stage) const { return stage == FILES ? FilesToGo() : ValuesToGo(); }

    bool Upgrade(ProductInstall &install) {
        install.Section("Korvel Interrupted Test Installation");
        for (int f = 0; f < kFolders; f++) {
            std::string sub = kSubfolders[f];
            std::string backups = "BACKUP\\" + std::to_string(f);
            if (!CreateDirectoryA(At("BACKUP").c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
            if (!CreateDirectoryA(At(backups).c_str(), nullptr) || !install.MakeDir(At("APP\\" + sub + "NEW")))
                return false;
            for (int n = 0; n < kUpgraded; n++)
                if (!install.CopyFile(At("APP\\" + sub + Numbered("F", n)), "second " + std::to_string(n),
                                      At(backups + "\\" + Numbered("F", n))))
                    return false;
            for (int n = 0; n < kAdded; n++)
                if (!install.CopyFile(At("APP\\" + sub + "NEW\\" + Numbered("N", n)), "added " + std::to_string(n)))
                    return false;
        }
        return NewValues(install) && install.ChangeIni(At("SHARED.INI"), "Shared", "Owner", "App 2", "App") &&
               install.ChangeRegValue(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "App 2", "App");
    }

    // What the run still has to do with files: the product's files an uninstall removes; for a
    // rollback the backups still to put back (each goes when its file is restored) and the
    // upgrade's files still to remove. The counted files stay.
    int FilesToGo() const {
        int count = 0;
        for (int f = 0; f < kFolders; f++) {
            std::string sub = kSubfolders[f];
            if (kind == UNINSTALL) count += FilesIn(At("APP\\" + sub), "F*.DAT");
            else count += FilesIn(At("BACKUP\\" + std::to_string(f)), "*") + FilesIn(At("APP\\" + sub + "NEW"), "*");
            for (const std::string &kept : CountedFiles(f)) count -= PathExists(kept) ? 1 : 0;
        }
        return count;
    }
};

struct Case {
    const char *name;
    Kind kind;
    Stage stage;
    int percentLeft;  // the kill comes once no more than this share of the stage's items is left to go
    int kills = 1;    // runs killed one after the other, each once this share of what the one before
                      // left is left
    bool appended = false;  // after the first kill an installation run again appends an empty section
};

class Interrupted : public ::testing::TestWithParam<Case> {};

// Runs the command until it ends by itself.
::testing::AssertionResult RunToEnd(const Sandbox &box, const std::string &command) {
    UninstallRun run;
    if (!run.Start(box, command)) return ::testing::AssertionFailure() << "does not start: " << GetLastError();
    DWORD code = 99;
    if (!run.process.WaitExit(UninstallRun::kExitMs, &code)) return ::testing::AssertionFailure() << "does not end";
    if (code != 0) return ::testing::AssertionFailure() << "ended with " << code;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_P(Interrupted, RunAgainEndsAsAnUninterruptedRun) {
    const Case &c = GetParam();
    PendingOperationsGuard pending;  // each run leaves its temporary copy to the next restart
    Sandbox box;
    Product product(box, c.kind, c.name);
    const std::string command = product.Command();

    ASSERT_TRUE(product.Install());
    const std::string logPath = product.At("APP\\INSTALL.LOG");
    const std::string logText = ReadTextFile(logPath);  // its section lines hold the minute
    const Listing installed = ListMachine(product.Scope());
    const int total = product.ToGo(c.stage);
    ASSERT_TRUE(RunToEnd(box, command)) << "uninterrupted run";
    const Listing expected = ListMachine(product.Scope());
    ASSERT_EQ(product.FilesToGo() + product.ValuesToGo(), 0) << "the uninterrupted run left files or values to go";
    ASSERT_EQ(product.RunCount(), 1) << "the uninterrupted run ran the log's program: " << product.Runs();
    ASSERT_TRUE(product.ForgetRuns());

    ASSERT_TRUE(product.Install() && WriteTextFile(logPath, logText));
    ASSERT_EQ(ListMachine(product.Scope()), installed) << "the second installation differs";
    int leftAtKill = total;
    for (int kill = 0; kill < c.kills; kill++) {
        UninstallRun run;
        ASSERT_TRUE(run.Start(box, command));
        const int left = leftAtKill * c.percentLeft / 100;
        ASSERT_TRUE(WaitUntil([&] { return product.ToGo(c.stage) <= left; }))
            << product.ToGo(c.stage) << " of " << total << " still to go";
        ASSERT_TRUE(TerminateProcess(run.process.Handle(), 1));
        ASSERT_TRUE(run.process.WaitExit(kWaitMs, nullptr));
        const int leftBefore = leftAtKill;
        leftAtKill = product.ToGo(c.stage);
        EXPECT_GT(leftAtKill, 0) << "run " << kill + 1 << " ended before the kill";
        EXPECT_LT(leftAtKill, leftBefore) << "run " << kill + 1 << " killed before any went";
        if (c.appended && kill == 0) {
            const std::string log = ReadTextFile(logPath);
            const std::string sectionLine = log.substr(0, log.find("\r\n") + 2);  // the installation's own
            ASSERT_TRUE(WriteTextFile(logPath, log + sectionLine + "Title: Korvel Interrupted Test Installation\r\n"));
        }
    }

    ASSERT_TRUE(RunToEnd(box, command)) << "the run started again";
    EXPECT_EQ(Changes(expected, ListMachine(product.Scope())), std::vector<std::string>())
        << "killed with " << leftAtKill << " of " << total << " to go";
    EXPECT_EQ(product.RunCount(), 1) << "the log's program ran: " << product.Runs();
}

INSTANTIATE_TEST_SUITE_P(KilledAndRunAgain, Interrupted,
                         ::testing::Values(Case{"UninstallEarly", UNINSTALL, FILES, 90},
                                           Case{"UninstallMiddle", UNINSTALL, FILES, 50},
                                           Case{"UninstallLate", UNINSTALL, FILES, 10},
                                           Case{"UninstallAfterTheFolders", UNINSTALL, VALUES, 50},
                                           Case{"RollbackEarly", ROLLBACK, FILES, 90},
                                           Case{"RollbackMiddle", ROLLBACK, FILES, 50},
                                           Case{"RollbackLate", ROLLBACK, FILES, 10},
                                           Case{"RollbackAfterTheFolders", ROLLBACK, VALUES, 50},
                                           Case{"UninstallTwiceAfterTheFolders", UNINSTALL, VALUES, 60, 2},
                                           Case{"RollbackTwiceLate", ROLLBACK, FILES, 40, 2},
                                           Case{"UninstallThreeTimes", UNINSTALL, FILES, 70, 3},
                                           Case{"UninstallLogGrowsBetween", UNINSTALL, FILES, 50, 2, true}),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A second copy started on the same log while the first runs changes nothing and says so with its
// exit code; the first ends as if alone: every counter lowered once, the machine as after one run.
TEST(Interrupted, SecondCopyOnTheSameLogChangesNothing) {
    PendingOperationsGuard pending;
    Sandbox box;
    Product product(box, UNINSTALL, "SecondCopy");
    const std::string command = product.Command();
    ASSERT_TRUE(product.Install());
    const std::string logText = ReadTextFile(product.At("APP\\INSTALL.LOG"));
    const int total = product.ToGo(FILES);
    ASSERT_TRUE(RunToEnd(box, command)) << "uninterrupted run";
    const Listing expected = ListMachine(product.Scope());

    ASSERT_TRUE(product.Install() && WriteTextFile(product.At("APP\\INSTALL.LOG"), logText));
    UninstallRun first;
    ASSERT_TRUE(first.Start(box, command));
    ASSERT_TRUE(WaitUntil([&] { return product.ToGo(FILES) <= total * 80 / 100; }));
    UninstallRun second;  // a copy of its own: the first one's file is in use
    const std::string secondProgram = box.AddProgram("KUNINST2.EXE");
    ASSERT_FALSE(secondProgram.empty());
    ASSERT_TRUE(second.process.Start(secondProgram, command, box.Dir()));
    EXPECT_TRUE(second.ExitsWith(4)) << "the second copy on the log";
    EXPECT_GT(product.ToGo(FILES) + product.ToGo(VALUES), 0) << "the first run ended before the second was seen";
    EXPECT_TRUE(first.Exits()) << "the first copy";
    EXPECT_EQ(Changes(expected, ListMachine(product.Scope())), std::vector<std::string>());
}
