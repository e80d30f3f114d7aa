// Replacement of in-use files and deletion at restart, through both mechanisms, finished by a
// simulated restart (wineboot -r) that carries out what was scheduled.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files.h"
#include "time_scale.h"
#include "uninstall/restore.h"
#include "base/paths.h"
#include "engine/replace.h"
#include "engine_sandbox.h"
#include "helper_process.h"
#include "pending_operations.h"
#include "system_lock.h"
#include "base/runstate.h"

using sandbox::Exists;
using sandbox::ReadFile;

namespace {
const std::string kRoot = "C:\\kutest-replace";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

std::string ShortForm(const std::string &path) {
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n ? std::string(buffer, n) : path;
}

// The pending operations as lower-case text, names separated by '|', for searching and messages.
std::string PendingText() {
    std::string text = pending::PendingFileOperations();
    std::replace(text.begin(), text.end(), '\0', '|');
    return Lower(text);
}

// The helper program that holds a file open without sharing (helpers::FileHolder).
std::string HoldFile() { return helpers::BesideTests("hold_file.exe"); }

// Carries out the scheduled operations as a restart would. Run from the Windows directory, where
// the restart processing renames the WININIT.INI it has done.
DWORD SimulateRestart() {
    char command[] = "wineboot.exe -r";
    std::string windows = sandbox::WindowsDirectory();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, windows.c_str(), &startup, &process))
        return GetLastError();
    DWORD wait = WaitForSingleObject(process.hProcess, Scaled(30000));
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return wait;
}

class ReplaceWin : public ::testing::Test {
  protected:
    helpers::SystemLock lock_;
    std::string pendingSaved;
    bool wininitPresent = false;
    std::string wininitData;
    std::string wininit = sandbox::WindowsDirectory() + "\\WININIT.INI";
    std::string wininitDone = sandbox::WindowsDirectory() + "\\wininit.bak";

    void SetUp() override {
        // The pending operations, WININIT.INI and the simulated restart are the whole prefix's.
        ASSERT_TRUE(lock_.Acquire("pending-operations")) << "another test kept the pending operations";
        sandbox::RemoveTree(kRoot);
        ASSERT_TRUE(CreateDirectoryA(kRoot.c_str(), nullptr)) << GetLastError();
        pendingSaved = pending::PendingFileOperations();
        wininitPresent = Exists(wininit);
        if (wininitPresent) wininitData = ReadFile(wininit);
        DeleteFileA(wininit.c_str());
        runState.platform = PLATFORM_NT;
        runState.restartNeeded = 0;
        SetReplacementCounter(0);
    }
    // Whatever a failed test left scheduled is withdrawn, so that no later restart touches it.
    void TearDown() override {
        pending::SetPendingFileOperations(pendingSaved);
        DeleteFileA(wininit.c_str());
        DeleteFileA(wininitDone.c_str());
        if (wininitPresent) sandbox::WriteFile(wininit, wininitData);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, "WININIT.INI");  // drop any cached copy
        sandbox::RemoveTree(kRoot);
        runState.platform = 0;
        runState.restartNeeded = 0;
    }
    static std::string Make(const std::string &name, const std::string &content) {
        std::string path = kRoot + "\\" + name;
        if (!sandbox::WriteFile(path, content)) ADD_FAILURE() << "cannot write " << path << ": " << GetLastError();
        return path;
    }
};
}  // namespace

TEST_F(ReplaceWin, FileNotInUseIsCopiedBackAtOnce) {
    std::string target = Make("app.dll", "installed");
    std::string backup = Make("app.bak", "original");
    EXPECT_TRUE(CopyBack(backup.c_str(), target.c_str()));
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_FALSE(Exists(backup));
    // The copy was staged beside the target, then moved in its place: no replacement name was made.
    EXPECT_EQ(ReplacementCounter(), 0) << "a replacement name was made";
    EXPECT_FALSE(Exists(target + kStagedSuffix)) << "staged copy left";
    EXPECT_EQ(runState.restartNeeded, 0);
}

// A run stopped mid-copy left part of a copy beside the target: the run started again stages under
// the same name, so nothing stays beside the restored file. (The copy is read-only, as the backup
// is; Windows would refuse to copy over it, Wine does not.)
TEST_F(ReplaceWin, CopyLeftByAStoppedRunIsWrittenOver) {
    std::string target = Make("left.dll", "installed");
    std::string backup = Make("left.bak", "original");
    std::string left = Make(std::string("left.dll") + kStagedSuffix, "orig");
    ASSERT_TRUE(SetFileAttributesA(left.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(CopyBack(backup.c_str(), target.c_str()));
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_FALSE(Exists(left)) << "the copy left by the stopped run stays";
    EXPECT_FALSE(Exists(backup));
}

// A copy that cannot be made beside the target (here a folder with a file in it has the staged
// copy's name, so that neither the clean-up nor the copy can use it) takes nothing's place: the
// installed file and its backup stay, and nothing waits for the restart.
TEST_F(ReplaceWin, CopyThatCannotBeStagedTakesNoPlace) {
    std::string target = Make("staged.dll", "installed");
    std::string backup = Make("staged.bak", "original");
    std::string blocker = target + kStagedSuffix;
    ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), nullptr)) << GetLastError();
    Make(std::string("staged.dll") + kStagedSuffix + "\\KEEP.DAT", "k");
    EXPECT_FALSE(CopyBack(backup.c_str(), target.c_str()));
    EXPECT_EQ(ReadFile(target), "installed");
    EXPECT_EQ(ReadFile(backup), "original") << "the only way back must stay";
    EXPECT_EQ(runState.restartNeeded, 0);
    EXPECT_EQ(PendingText().find("kutest-replace"), std::string::npos) << PendingText();
}

TEST_F(ReplaceWin, RestoreThroughRemoveOrRestoreFile) {
    std::string target = Make("restored.dll", "installed");
    std::string backup = Make("restored.bak", "original");
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RemoveOrRestoreFile(target.c_str(), backup.c_str(), true), 1);
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_FALSE(Exists(backup));
}

TEST_F(ReplaceWin, NoReplacementNameSchedulesNothing) {
    // The target fits the working buffer, a replacement name beside it does not.
    std::string folder = kRoot + "\\" + std::string(245 - kRoot.size() - 1, 'f');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
    std::string target = folder + "\\a.dll";
    ASSERT_TRUE(sandbox::WriteFile(target, "installed"));
    std::string backup = Make("a.bak", "original");
    helpers::FileHolder hold;
    ASSERT_TRUE(hold.Hold(HoldFile(), target));
    CopyBack(backup.c_str(), target.c_str());
    EXPECT_EQ(ReadFile(backup), "original") << "the backup must stay";
    EXPECT_EQ(runState.restartNeeded, 0);
    EXPECT_EQ(PendingText().find("kutest-replace"), std::string::npos) << PendingText();
    hold.Release();
    EXPECT_EQ(ReadFile(target), "installed");
}

// A target of 256 to 259 characters cannot be named in WININIT.INI without cutting it; a cut name
// would move the copy elsewhere. Nothing is scheduled and the backup stays.
TEST_F(ReplaceWin, TargetTooLongForWininitKeepsTheBackup) {
    runState.platform = PLATFORM_OTHER;
    std::string folder = kRoot + "\\" + std::string(235 - kRoot.size() - 1, 'f');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
    for (size_t length : {256u, 259u}) {
        std::string target = folder + "\\" + std::string(length - folder.size() - 5, 'n') + ".dll";
        ASSERT_EQ(target.size(), length);
        ASSERT_TRUE(sandbox::WriteFile(target, "installed")) << GetLastError();
        std::string backup = Make("long.bak", "original");
        helpers::FileHolder hold;
        ASSERT_TRUE(hold.Hold(HoldFile(), target)) << length;
        CopyBack(backup.c_str(), target.c_str());
        EXPECT_EQ(ReadFile(backup), "original") << length << ": the backup must stay";
        EXPECT_FALSE(Exists(folder + "\\~QXU0000.TMP")) << length << ": staged copy left";
        EXPECT_EQ(runState.restartNeeded, 0) << length;
        EXPECT_EQ(ReadFile(wininit), "<missing>") << length;
        hold.Release();
        EXPECT_EQ(ReadFile(target), "installed") << length;
        DeleteFileA(target.c_str());
        SetReplacementCounter(0);
    }
}

namespace {
std::string refusedStaged;
bool RefuseSchedule(const char *staged, const char *) {
    refusedStaged = staged;
    return false;
}
}  // namespace

// The system refuses the delayed move (on NT, without the rights to the pending operations): the
// backup stays, the staged copy goes and no restart is asked for.
TEST_F(ReplaceWin, RefusedScheduleKeepsTheBackup) {
    std::string target = Make("refused.dll", "installed");
    std::string backup = Make("refused.bak", "original");
    helpers::FileHolder hold;
    ASSERT_TRUE(hold.Hold(HoldFile(), target));
    refusedStaged.clear();
    CopyBackWith(backup.c_str(), target.c_str(), RefuseSchedule);
    EXPECT_EQ(refusedStaged, kRoot + "\\~QXU0000.TMP");
    EXPECT_FALSE(Exists(refusedStaged)) << "staged copy left";
    EXPECT_EQ(ReadFile(backup), "original") << "the backup must stay";
    EXPECT_EQ(runState.restartNeeded, 0);
    hold.Release();
    EXPECT_EQ(ReadFile(target), "installed");
}

TEST_F(ReplaceWin, InUseFilesReplacedAtRestartOnNt) {
    ASSERT_TRUE(CreateDirectoryA((kRoot + "\\First Folder").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((kRoot + "\\Second Folder").c_str(), nullptr));
    std::string first = Make("First Folder\\shared library.dll", "installed 1");
    std::string second = Make("Second Folder\\b.dll", "installed 2");
    std::string taken = Make("First Folder\\~QXU0000.TMP", "someone else's");
    std::string backup1 = Make("b1.bak", "original 1");
    std::string backup2 = Make("b2.bak", "original 2");
    helpers::FileHolder hold1, hold2;
    ASSERT_TRUE(hold1.Hold(HoldFile(), first)) << "cannot hold " << first;
    ASSERT_TRUE(hold2.Hold(HoldFile(), second)) << "cannot hold " << second;

    CopyBack(backup1.c_str(), first.c_str());
    CopyBack(backup2.c_str(), second.c_str());
    std::string staged1 = kRoot + "\\First Folder\\~QXU0001.TMP";
    std::string staged2 = kRoot + "\\Second Folder\\~QXU0002.TMP";
    EXPECT_EQ(ReadFile(staged1), "original 1");
    EXPECT_EQ(ReadFile(staged2), "original 2");
    EXPECT_EQ(ReadFile(taken), "someone else's");
    EXPECT_FALSE(Exists(backup1) || Exists(backup2)) << "backups left";
    EXPECT_EQ(ReplacementCounter(), 3);
    EXPECT_EQ(runState.restartNeeded, 1);
    std::string pending = PendingText();
    EXPECT_NE(pending.find(Lower(ShortForm(staged1))), std::string::npos) << pending;
    EXPECT_NE(pending.find(Lower(first)), std::string::npos) << pending;
    EXPECT_NE(pending.find(Lower(ShortForm(staged2))), std::string::npos) << pending;

    hold1.Release();
    hold2.Release();
    ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0);
    EXPECT_EQ(ReadFile(first), "original 1");
    EXPECT_EQ(ReadFile(second), "original 2");
    EXPECT_FALSE(Exists(staged1) || Exists(staged2)) << "staged copies left";
    EXPECT_EQ(PendingText().find("kutest-replace"), std::string::npos) << PendingText();
}

TEST_F(ReplaceWin, InUseFileReplacedAtRestartThroughWininit) {
    runState.platform = PLATFORM_OTHER;
    ASSERT_TRUE(CreateDirectoryA((kRoot + "\\Long Folder Name").c_str(), nullptr));
    std::string target = Make("Long Folder Name\\in use.dll", "installed");
    std::string backup = Make("in use.bak", "original");
    helpers::FileHolder hold;
    ASSERT_TRUE(hold.Hold(HoldFile(), target));
    CopyBack(backup.c_str(), target.c_str());
    std::string staged = kRoot + "\\Long Folder Name\\~QXU0000.TMP";
    EXPECT_EQ(ReadFile(staged), "original");
    EXPECT_EQ(runState.restartNeeded, 1);
    EXPECT_EQ(PendingText().find("kutest-replace"), std::string::npos) << "NT mechanism used: " << PendingText();
    std::string expected = "[rename]\r\n" + ShortForm(target) + "=" + ShortForm(staged) + "\r\n";
    EXPECT_EQ(ReadFile(wininit), expected);

    hold.Release();
    ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0);
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_FALSE(Exists(staged));
}

TEST_F(ReplaceWin, DeleteAtRestartThroughWininit) {
    runState.platform = PLATFORM_OTHER;
    std::string a = Make("QXR1A2B.EXE", "copy");
    std::string b = Make("second.tmp", "x");
    DeleteAtRestart(a.c_str());
    EXPECT_EQ(ReadFile(wininit), "[rename]\r\nNUL=" + a + "\r\n") << "created when missing";
    DeleteAtRestart(b.c_str());
    EXPECT_EQ(ReadFile(wininit), "[rename]\r\nNUL=" + a + "\r\nNUL=" + b + "\r\n");
    EXPECT_EQ(runState.restartNeeded, 0);

    ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0);
    EXPECT_FALSE(Exists(a) || Exists(b)) << "not deleted at restart";

    ASSERT_TRUE(sandbox::WriteFile(wininit, "[rename]\r\n[other]\r\nA=B\r\n"));
    DeleteAtRestart(a.c_str());
    EXPECT_EQ(ReadFile(wininit), "[rename]\r\n[other]\r\nA=B\r\nNUL=" + a + "\r\n") << "appended at the end";

    std::string tooLong = kRoot + "\\" + std::string(260, 'x');
    std::string before = ReadFile(wininit);
    DeleteAtRestart(tooLong.c_str());
    EXPECT_EQ(ReadFile(wininit), before) << "a path too long was cut and scheduled";
}

// Another program's last request may end the file without a line break: the deletion goes on a line
// of its own, so that both requests are carried out.
TEST_F(ReplaceWin, DeleteAtRestartAfterALastLineWithoutBreak) {
    runState.platform = PLATFORM_OTHER;
    std::string copy = Make("QXR1A2B.EXE", "copy");
    std::string staged = Make("NEW.TMP", "new version");
    std::string replaced = Make("NEW.DLL", "old version");
    std::string other = "[rename]\r\n" + replaced + "=" + staged;
    ASSERT_TRUE(sandbox::WriteFile(wininit, other));
    DeleteAtRestart(copy.c_str());
    EXPECT_EQ(ReadFile(wininit), other + "\r\nNUL=" + copy + "\r\n");
    ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0);
    EXPECT_EQ(ReadFile(replaced), "new version") << "the other program's replacement was lost";
    EXPECT_FALSE(Exists(copy)) << "the copy was not deleted";

    const struct Case {
        const char *context, *before, *after;
    } cases[] = {
        {"empty file", "", "NUL=X\r\n"},
        {"ends with CR LF", "[rename]\r\n", "[rename]\r\nNUL=X\r\n"},
        {"ends with a lone LF", "[rename]\n", "[rename]\nNUL=X\r\n"},
        {"ends with a lone CR", "[rename]\r", "[rename]\r\r\nNUL=X\r\n"},
        {"ends inside a line", "[rename]\r\nA=B", "[rename]\r\nA=B\r\nNUL=X\r\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(sandbox::WriteFile(wininit, c.before)) << c.context;
        DeleteAtRestart("X");
        EXPECT_EQ(ReadFile(wininit), c.after) << c.context;
    }
}

TEST_F(ReplaceWin, DeleteAtRestartOnNt) {
    std::string a = Make("QXR1A2B.EXE", "copy");
    DeleteAtRestart(a.c_str());
    EXPECT_NE(PendingText().find(Lower(a)), std::string::npos) << PendingText();
    EXPECT_FALSE(Exists(wininit));
    EXPECT_TRUE(Exists(a));
    ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0);
    EXPECT_FALSE(Exists(a));
}

namespace {

// A file another program holds, and one nobody holds, both listed for removal with the settings
// asking that a file in use be deleted at the next restart.
struct InUseCase {
    const char *context;
    int32_t platform;
};

class RemoveInUseAtRestart : public ReplaceWin {
  protected:
    void TearDown() override {
        runState.removeInUseAtRestart = 0;
        ReplaceWin::TearDown();
    }
    // Whether the deletion of path is scheduled on the platform: a delayed operation without a new
    // name, or a "NUL=" line with its short form.
    bool Scheduled(int32_t platform, const std::string &path) {
        if (platform != PLATFORM_NT)
            return pending::DeletionPending(pending::WininitRenames(ReadFile(wininit)), ShortForm(path));
        return pending::DeletionPending(pending::PendingFileOperations(), path);
    }
};

}  // namespace

TEST_F(RemoveInUseAtRestart, HeldFileGoesAtTheRestartWhenAsked) {
    const InUseCase cases[] = {{"Windows NT", PLATFORM_NT}, {"other platform", PLATFORM_OTHER}};
    ASSERT_TRUE(CreateDirectoryA((kRoot + "\\Long Folder Name").c_str(), nullptr));
    for (const InUseCase &c : cases) {
        runState.platform = c.platform;
        runState.restartNeeded = 0;
        runState.removeInUseAtRestart = 1;
        std::string held = Make("Long Folder Name\\held file.dat", "held");
        std::string free = Make("Long Folder Name\\free.dat", "free");
        helpers::FileHolder hold;
        ASSERT_TRUE(hold.Hold(HoldFile(), held)) << c.context;
        EXPECT_EQ(RemoveOrRestoreFile(free.c_str(), "", false), 1) << c.context;
        EXPECT_FALSE(Exists(free)) << c.context;
        EXPECT_EQ(runState.restartNeeded, 0) << c.context << ": a file not in use needs no restart";
        EXPECT_EQ(RemoveOrRestoreFile(held.c_str(), "", false), 1) << c.context;
        EXPECT_TRUE(Exists(held)) << c.context;
        EXPECT_EQ(runState.restartNeeded, 1) << c.context;
        EXPECT_TRUE(Scheduled(c.platform, held)) << c.context << ": pending " << PendingText() << ", WININIT.INI "
                                                 << ReadFile(wininit);
        EXPECT_EQ(Scheduled(PLATFORM_NT + PLATFORM_OTHER - c.platform, held), false)
            << c.context << ": the other platform's mechanism used too";
        if (c.platform == PLATFORM_OTHER) {
            EXPECT_EQ(ReadFile(wininit), "[rename]\r\nNUL=" + ShortForm(held) + "\r\n");
        }

        hold.Release();
        ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0) << c.context;
        EXPECT_FALSE(Exists(held)) << c.context << ": not deleted at the restart";
        EXPECT_EQ(PendingText().find("kutest-replace"), std::string::npos) << c.context << ": " << PendingText();
    }
}

// Without the setting a file in use stays, as designed, and no restart is asked for; with it, a
// pattern's held match goes at the restart, and a file restored from its backup is replaced, never
// deleted.
TEST_F(RemoveInUseAtRestart, OnlyAskedForRemovalsAreScheduled) {
    const InUseCase cases[] = {{"Windows NT", PLATFORM_NT}, {"other platform", PLATFORM_OTHER}};
    for (const InUseCase &c : cases) {
        runState.platform = c.platform;
        runState.restartNeeded = 0;
        runState.removeInUseAtRestart = 0;
        std::string held = Make("held.dat", "held");
        std::string backup = Make("held.bak", "original");
        helpers::FileHolder hold;
        ASSERT_TRUE(hold.Hold(HoldFile(), held)) << c.context;
        RemoveOrRestoreFile(held.c_str(), "", false);
        RemoveOrRestoreFile((kRoot + "\\*.dat").c_str(), "", false);
        EXPECT_TRUE(Exists(held)) << c.context;
        EXPECT_EQ(runState.restartNeeded, 0) << c.context << ": nothing to restart for";
        EXPECT_FALSE(Scheduled(c.platform, held)) << c.context;
        EXPECT_FALSE(Exists(wininit)) << c.context;

        runState.removeInUseAtRestart = 1;
        EXPECT_EQ(RemoveOrRestoreFile((kRoot + "\\*.dat").c_str(), "", false), 1) << c.context;
        EXPECT_TRUE(Scheduled(c.platform, held)) << c.context << ": the pattern's held match";
        EXPECT_EQ(runState.restartNeeded, 1) << c.context;
        hold.Release();
        ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0) << c.context;
        EXPECT_FALSE(Exists(held)) << c.context;

        held = Make("held.dat", "held");
        ASSERT_TRUE(hold.Hold(HoldFile(), held)) << c.context;
        RemoveOrRestoreFile(held.c_str(), backup.c_str(), true);
        EXPECT_FALSE(Scheduled(c.platform, held)) << c.context << ": a restored file is not deleted";
        hold.Release();
        ASSERT_EQ(SimulateRestart(), WAIT_OBJECT_0) << c.context;
        EXPECT_EQ(ReadFile(held), "original") << c.context;
        DeleteFileA(held.c_str());
    }
}

// A WININIT.INI whose last line has no line break: the request goes on a line of its own.
TEST_F(RemoveInUseAtRestart, WininitWithoutAFinalLineBreak) {
    runState.platform = PLATFORM_OTHER;
    runState.removeInUseAtRestart = 1;
    std::string held = Make("held.dat", "held");
    std::string copy = Make("QXR1A2B.EXE", "copy");
    helpers::FileHolder hold;
    ASSERT_TRUE(hold.Hold(HoldFile(), held));
    ASSERT_TRUE(sandbox::WriteFile(wininit, "[rename]\r\nA=B"));
    RemoveOrRestoreFile(held.c_str(), "", false);
    EXPECT_EQ(ReadFile(wininit), "[rename]\r\nA=B\r\nNUL=" + ShortForm(held) + "\r\n");
    ASSERT_TRUE(sandbox::WriteFile(wininit, "[rename]\nA=B\n"));
    DeleteAtRestart(copy.c_str());
    EXPECT_EQ(ReadFile(wininit), "[rename]\nA=B\nNUL=" + copy + "\r\n") << "a line feed ends a line already";
    EXPECT_EQ(runState.restartNeeded, 1);
}
