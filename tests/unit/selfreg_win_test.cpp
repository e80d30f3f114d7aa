// Self-registration against real processes, libraries and OLE, with our fixtures: a
// self-registering executable and library that record each call (with their command line,
// current directory and OLE state) under HKEY_CURRENT_USER\Software\kutest-selfreg.
#include <gtest/gtest.h>
#include <objbase.h>
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/selfreg.h"
#include "engine_sandbox.h"
#include "helper_process.h"
#include "system_lock.h"

namespace {
// The blanks in these names make each short form differ from its long path, which the command line
// and directory checks depend on.
const std::string kRoot = "C:\\kutest selfreg";
const std::string kApp = kRoot + "\\app dir";
const std::string kOther = kRoot + "\\other";
constexpr char kRecordKey[] = "Software\\kutest-selfreg";
// StatusLine shows that this prefix is joined directly to the path in the status text.
constexpr char kPrefix[] = "Self-Unregistering file:\r\n";

// Falls back to the path itself when GetShortPathNameA fails with 0 or returns a size larger than
// the buffer.
std::string ShortForm(const std::string &path) {
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : path;
}

// A return of at least the buffer size is the size needed and not a length, so the result is then
// empty.
std::string CurrentDirectory() {
    char buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return std::string(buffer, n < sizeof buffer ? n : 0);
}

// An absent key or value reads as an empty string, meaning no fixture was called; size - 1 drops
// the terminating null that RegQueryValueExA counts.
std::string Calls() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    char data[8192];
    DWORD size = sizeof data;
    LONG result = RegQueryValueExA(key, "Calls", nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && size > 0 ? std::string(data, size - 1) : "";
}

// An MZ header whose new-header offset points at an "NE" signature: a 16-bit library.
std::string SixteenBitImage() {
    // Only byte 60 is set; the other three offset bytes stay zero, so the offset is 0x80.
    std::string bytes(0x100, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[60] = static_cast<char>(0x80);
    bytes[0x80] = 'N';
    bytes[0x81] = 'E';
    return bytes;
}

std::vector<std::string> statusLines;
void RecordStatus(const char *text) { statusLines.push_back(text); }

class SelfRegistrationWin : public ::testing::Test {
  protected:
    void SetUp() override {
        // Taken before CleanUp because other tests use the same folder and record key.
        ASSERT_TRUE(lock_.Acquire("selfreg")) << "another test keeps the fixtures' records";
        // Removes what an earlier run left behind, so that CreateDirectoryA does not fail on an
        // existing folder.
        CleanUp();
        ASSERT_TRUE(CreateDirectoryA(kRoot.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(kApp.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(kOther.c_str(), nullptr));
        std::string server = helpers::BesideTests("selfreg_server.exe");
        std::string library = helpers::BesideTests("selfreg_library.dll");
        // SERVER.EXE and lower.exe are one executable, HANDLER.DLL and CONTROL.OCX one library, so
        // cases differ only in the name and extension.
        ASSERT_TRUE(CopyFileA(server.c_str(), (kApp + "\\SERVER.EXE").c_str(), FALSE)) << server;
        ASSERT_TRUE(CopyFileA(server.c_str(), (kApp + "\\lower.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(library.c_str(), (kApp + "\\HANDLER.DLL").c_str(), FALSE)) << library;
        ASSERT_TRUE(CopyFileA(library.c_str(), (kApp + "\\CONTROL.OCX").c_str(), FALSE));
        // Three files that must not be registered: a 16-bit image, a text file and a two-byte
        // file.
        ASSERT_TRUE(sandbox::WriteFile(kApp + "\\OLD16.DLL", SixteenBitImage()));
        ASSERT_TRUE(sandbox::WriteFile(kApp + "\\NOTES.DLL", "[Settings]\r\nName=Value\r\n"));
        ASSERT_TRUE(sandbox::WriteFile(kApp + "\\SHORT.DLL", "MZ"));
        // The program starts from the root of its drive; the tests start from elsewhere, so that
        // going back to the root is seen.
        ASSERT_TRUE(SetCurrentDirectoryA(kOther.c_str()));
        statusLines.clear();
    }
    void TearDown() override {
        if (!lock_.Held()) return;  // the folder and records are another test's
        // Leaves kOther first, since Windows does not remove a directory that is a process's
        // current directory.
        SetCurrentDirectoryA("C:\\");
        CleanUp();
        lock_.Release();
    }
    static void CleanUp() {
        RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey);
        sandbox::RemoveTree(kRoot);
    }
    helpers::SystemLock lock_;
};
}  // namespace

TEST_F(SelfRegistrationWin, ExecutablesGetTheirSwitch) {
    struct Case {
        const char *context;
        const char *file;
        bool registration;
        const char *what;
        const char *switchText;
    } cases[] = {
        {"unregistration", "SERVER.EXE", false, "unregister", "/UNREGSERVER"},
        {"registration", "SERVER.EXE", true, "register", "/REGSERVER"},
        {"lower-case exe", "lower.exe", false, "unregister", "/UNREGSERVER"},
    };
    for (const Case &c : cases) {
        // Deleted before each case, so Calls shows only this case's record.
        RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey);
        ASSERT_TRUE(SetCurrentDirectoryA(kOther.c_str()));
        std::string path = kApp + "\\" + c.file;
        SelfRegisterFile(kPrefix, path.c_str(), c.registration, nullptr);
        std::string shortPath = ShortForm(path);
        EXPECT_EQ(shortPath.find(' '), std::string::npos) << "Wine gives every long name a short alias";
        // The server records its command line and directory: the short path and switch, run from
        // the file's own folder in short form.
        EXPECT_EQ(Calls(), std::string("server ") + c.what + " cmd=" + shortPath + " " + c.switchText +
                               " dir=" + ShortForm(kApp) + "\n")
            << c.context;
        // The call ends at the drive root, not where the test stood.
        EXPECT_EQ(CurrentDirectory(), "C:\\") << c.context;
    }
}

TEST_F(SelfRegistrationWin, StatusLine) {
    std::string path = kApp + "\\NOTES.DLL";
    // Even for NOTES.DLL, which is no image, the callback receives exactly one line.
    SelfRegisterFile(kPrefix, path.c_str(), false, RecordStatus);
    ASSERT_EQ(statusLines.size(), 1u);
    EXPECT_EQ(statusLines[0], std::string(kPrefix) + path) << "a short path is shown whole";
}

TEST_F(SelfRegistrationWin, LibrariesInsideOle) {
    struct Case {
        const char *context;
        const char *file;
        bool registration;
        const char *what;
    } cases[] = {
        {"unregistration", "HANDLER.DLL", false, "unregister"},
        {"registration", "HANDLER.DLL", true, "register"},
        {"a control is a library", "CONTROL.OCX", false, "unregister"},
    };
    for (const Case &c : cases) {
        RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey);
        ASSERT_TRUE(SetCurrentDirectoryA(kOther.c_str()));
        std::string path = kApp + "\\" + c.file;
        SelfRegisterFile(kPrefix, path.c_str(), c.registration, nullptr);
        // ole=sta is what the library recorded about the thread it ran in; it also ran from its
        // own folder in short form.
        EXPECT_EQ(Calls(), std::string("library ") + c.what + " ole=sta dir=" + ShortForm(kApp) + "\n") << c.context;
        EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << c.context << ": the library is freed";
        EXPECT_EQ(CurrentDirectory(), "C:\\") << c.context;
        // OLE was released: this thread can take the other threading model.
        HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(result, S_OK) << c.context << ": OLE left initialised, 0x" << std::hex << result;
        // Undoes only a successful initialisation, so the next case starts without OLE.
        if (SUCCEEDED(result)) CoUninitialize();
    }
}

// None of these reaches a fixture, yet each call still ends at C:\.
TEST_F(SelfRegistrationWin, OthersAreLeftAlone) {
    const char *files[] = {"OLD16.DLL", "NOTES.DLL", "SHORT.DLL", "MISSING.DLL", "MISSING.EXE"};
    for (const char *file : files) {
        ASSERT_TRUE(SetCurrentDirectoryA(kOther.c_str()));
        std::string path = kApp + "\\" + file;
        SelfRegisterFile(kPrefix, path.c_str(), false, nullptr);
        EXPECT_EQ(Calls(), "") << file;
        EXPECT_EQ(CurrentDirectory(), "C:\\") << file;
    }
}

TEST_F(SelfRegistrationWin, OleAlreadyInitialisedByTheCaller) {
    // The caller holds OLE before the call; the expected S_FALSE below shows the call ended only
    // its own initialisation.
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    std::string path = kApp + "\\HANDLER.DLL";
    SelfRegisterFile(kPrefix, path.c_str(), false, nullptr);
    EXPECT_EQ(Calls(), "library unregister ole=sta dir=" + ShortForm(kApp) + "\n") << "S_FALSE counts as initialised";
    HRESULT again = OleInitialize(nullptr);
    EXPECT_EQ(again, S_FALSE) << "the caller's initialisation is still there, 0x" << std::hex << again;
    if (SUCCEEDED(again)) OleUninitialize();
    // Balances the caller's OleInitialize at the start of the test.
    OleUninitialize();
}

TEST_F(SelfRegistrationWin, OleInitialisationFails) {
    // A thread in the multi-threaded model cannot take OLE's single-threaded one.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    std::string path = kApp + "\\HANDLER.DLL";
    // With OLE unavailable the library is neither called nor left loaded.
    SelfRegisterFile(kPrefix, path.c_str(), false, nullptr);
    EXPECT_EQ(Calls(), "") << "the library is not called";
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
    // S_FALSE shows the caller's multi-threaded initialisation survived; the two CoUninitialize
    // calls end both.
    HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(again, S_FALSE) << "the caller's initialisation was not ended, 0x" << std::hex << again;
    if (SUCCEEDED(again)) CoUninitialize();
    CoUninitialize();
}

// Every file must delete and the folder must go after a call to each kind, which fails if either
// call leaves the library, a file or the folder in use.
TEST_F(SelfRegistrationWin, DirectoryCanBeRemovedAfterwards) {
    std::string path = kApp + "\\HANDLER.DLL";
    SelfRegisterFile(kPrefix, path.c_str(), false, nullptr);
    SelfRegisterFile(kPrefix, (kApp + "\\SERVER.EXE").c_str(), false, nullptr);
    const char *files[] = {"SERVER.EXE", "lower.exe", "HANDLER.DLL", "CONTROL.OCX", "OLD16.DLL", "NOTES.DLL", "SHORT.DLL"};
    for (const char *file : files) EXPECT_TRUE(DeleteFileA((kApp + "\\" + file).c_str())) << file;
    EXPECT_TRUE(RemoveDirectoryA(kApp.c_str())) << GetLastError();
}
