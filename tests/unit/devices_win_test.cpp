// Device lines taken out of the real SYSTEM.INI of the test prefix's Windows directory, which is
// saved before each test and put back after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "engine/devices.h"
#include "engine_sandbox.h"
#include "system_lock.h"

using sandbox::Exists;
using sandbox::ReadFile;

namespace {
std::string SystemIni() { return sandbox::WindowsDirectory() + "\\SYSTEM.INI"; }
std::string Scratch() { return sandbox::WindowsDirectory() + "\\~QXRV383.TMP"; }
std::string Device() { return sandbox::SystemDirectory() + "\\VXDNAME.386"; }

class DevicesWin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Acquire("system.ini")) << "another test keeps SYSTEM.INI";
        hadSystemIni_ = Exists(SystemIni());
        if (hadSystemIni_) saved_ = ReadFile(SystemIni());
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(SystemIni().c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            savedPath_ = sandbox::WindowsDirectory() + "\\" + found.cFileName;  // its name as the prefix has it
            FindClose(search);
        }
        ASSERT_LT(saved_.size(), 4000u) << "the test's file reader holds 4096 bytes";
        RemoveScratch();
    }
    void TearDown() override {
        if (!lock_.Held()) return;  // nothing was saved: SYSTEM.INI is another test's
        SetFileAttributesA(SystemIni().c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(SystemIni().c_str());
        if (hadSystemIni_) {
            EXPECT_TRUE(sandbox::WriteFile(savedPath_, saved_)) << "SYSTEM.INI put back";
        }
        RemoveScratch();
        lock_.Release();
    }
    static void RemoveScratch() {
        SetFileAttributesA(Scratch().c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(Scratch().c_str());
        RemoveDirectoryA(Scratch().c_str());
    }
    helpers::SystemLock lock_;
    bool hadSystemIni_ = false;
    std::string saved_;
    std::string savedPath_;
};
}  // namespace

TEST_F(DevicesWin, LinesOfTheSection) {
    std::string system = sandbox::SystemDirectory();
    struct Case {
        const char *context;
        std::string before;
        std::string after;
    } cases[] = {
        {"relative and full names; other section, wildcard and blanks stay",
         "[boot]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\ndevice=VXDNAME.386\r\nDEVICE=" + system +
             "\\vxdname.386\r\ndevice=*vxdname\r\ndevice = VXDNAME.386\r\n  device=vxdname.386\r\n",
         "[boot]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\n;device=VXDNAME.386\r\n;DEVICE=" + system +
             "\\vxdname.386\r\ndevice=*vxdname\r\ndevice = VXDNAME.386\r\n;  device=vxdname.386\r\n"},
        {"a second [386Enh] header ends the section",
         "[386Enh]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n",
         "[386Enh]\r\n;device=VXDNAME.386\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n"},
        {"last line without CR LF reaches the rewritten file", "[386Enh]\r\ndevice=VXDNAME.386\r\n[mci]\r\ncdaudio=mcicda.drv",
         "[386Enh]\r\n;device=VXDNAME.386\r\n[mci]\r\ncdaudio=mcicda.drv"},
        {"matching last line without CR LF", "[386Enh]\r\ndevice=VXDNAME.386", "[386Enh]\r\n;device=VXDNAME.386"},
        {"no matching line: byte for byte", "[386Enh]\r\ndevice=OTHER.386\r\n\r\n[boot]\r\nx=y",
         "[386Enh]\r\ndevice=OTHER.386\r\n\r\n[boot]\r\nx=y"},
        {"LF line breaks are not rewritten", "[386Enh]\ndevice=VXDNAME.386\n", "[386Enh]\ndevice=VXDNAME.386\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(sandbox::WriteFile(SystemIni(), c.before)) << c.context;
        RemoveDeviceLine(Device().c_str());
        EXPECT_EQ(ReadFile(SystemIni()), c.after) << c.context;
        EXPECT_FALSE(Exists(Scratch())) << c.context << ": no scratch file left";
    }
}

TEST_F(DevicesWin, DeviceOutsideTheSystemDirectory) {
    std::string device = "C:\\APP\\VXDNAME.386";
    ASSERT_TRUE(sandbox::WriteFile(SystemIni(), "[386Enh]\r\ndevice=VXDNAME.386\r\ndevice=c:\\app\\vxdname.386\r\n"));
    RemoveDeviceLine(device.c_str());
    EXPECT_EQ(ReadFile(SystemIni()), "[386Enh]\r\ndevice=VXDNAME.386\r\n;device=c:\\app\\vxdname.386\r\n");
}

TEST_F(DevicesWin, ScratchFileCannotBeCreated) {
    std::string before = "[386Enh]\r\ndevice=VXDNAME.386\r\n";
    ASSERT_TRUE(sandbox::WriteFile(SystemIni(), before));
    ASSERT_TRUE(CreateDirectoryA(Scratch().c_str(), nullptr)) << "a folder takes the scratch file's name";
    RemoveDeviceLine(Device().c_str());
    EXPECT_EQ(ReadFile(SystemIni()), before);
    DWORD attributes = GetFileAttributesA(Scratch().c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << attributes;
}

TEST_F(DevicesWin, SystemIniCannotBeReplaced) {
    // Another program reads SYSTEM.INI and lets nobody delete or rename it meanwhile: it keeps
    // its old content, and the scratch copy goes.
    std::string before = "[386Enh]\r\ndevice=VXDNAME.386\r\n";
    ASSERT_TRUE(sandbox::WriteFile(SystemIni(), before));
    HANDLE reader = CreateFileA(SystemIni().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
    RemoveDeviceLine(Device().c_str());
    CloseHandle(reader);
    EXPECT_EQ(ReadFile(SystemIni()), before);
    EXPECT_FALSE(Exists(Scratch()));
}

TEST_F(DevicesWin, NoSystemIni) {
    ASSERT_TRUE(!Exists(SystemIni()) || DeleteFileA(SystemIni().c_str()));
    RemoveDeviceLine(Device().c_str());
    EXPECT_FALSE(Exists(SystemIni())) << "none is made";
    EXPECT_FALSE(Exists(Scratch()));
}

namespace {
// Stand-ins for the calls that put the rewritten SYSTEM.INI in place: a flush that fails, and a
// MoveFileExA that fails with a given error, after holding the scratch file open when asked.
DWORD moveError;
bool holdScratch;
HANDLE heldScratch = INVALID_HANDLE_VALUE;

BOOL WINAPI FailingFlush(HANDLE) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI FailingMove(LPCSTR existing, LPCSTR, DWORD) {
    if (holdScratch)
        heldScratch = CreateFileA(existing, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    SetLastError(moveError);
    return FALSE;
}

// The replacement names left in the Windows directory.
int ReplacementNamesLeft() { return sandbox::CountMatches(sandbox::WindowsDirectory() + "\\~QXU*.TMP"); }
}  // namespace

// SYSTEM.INI is replaced only by a copy that reached the disk, by MoveFileExA in one step; only
// where that call is missing is the old file moved aside, and then deleted only once the new one
// stands in its place. Any other failure leaves SYSTEM.INI as it was.
TEST_F(DevicesWin, ReplacementFailures) {
    const std::string before = "[386Enh]\r\ndevice=VXDNAME.386\r\n";
    const std::string changed = "[386Enh]\r\n;device=VXDNAME.386\r\n";
    const struct Case {
        const char *context;
        SystemIniCalls calls;
        DWORD moveError;
        bool holdScratch;
        const std::string &after;
    } cases[] = {
        {"the flush fails", {FailingFlush, MoveFileExA}, 0, false, before},
        {"MoveFileExA refused", {FlushFileBuffers, FailingMove}, ERROR_ACCESS_DENIED, false, before},
        {"MoveFileExA missing", {FlushFileBuffers, FailingMove}, ERROR_CALL_NOT_IMPLEMENTED, false, changed},
        {"MoveFileExA missing, the rename fails", {FlushFileBuffers, FailingMove}, ERROR_CALL_NOT_IMPLEMENTED, true,
         before},
    };
    int namesBefore = ReplacementNamesLeft();
    for (const Case &c : cases) {
        ASSERT_TRUE(sandbox::WriteFile(SystemIni(), before)) << c.context;
        moveError = c.moveError;
        holdScratch = c.holdScratch;
        RemoveDeviceLineWith(Device().c_str(), c.calls);
        if (heldScratch != INVALID_HANDLE_VALUE) CloseHandle(heldScratch);
        heldScratch = INVALID_HANDLE_VALUE;
        EXPECT_EQ(ReadFile(SystemIni()), c.after) << c.context;
        if (!c.holdScratch) {
            EXPECT_FALSE(Exists(Scratch())) << c.context << ": scratch file left";
        }
        EXPECT_EQ(ReplacementNamesLeft(), namesBefore) << c.context << ": the old SYSTEM.INI was left aside";
        RemoveScratch();
    }
}
