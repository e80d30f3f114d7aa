// Path normalisation against Wine's real file system and its short-name aliases.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"

namespace {
const char kRoot[] = "C:\\kutest-paths";
const char kApp[] = "C:\\kutest-paths\\My Application Folder";
const char kSetup[] = "C:\\kutest-paths\\My Application Folder\\Setup Program.exe";

class PathsWin : public ::testing::Test {
  protected:
    // Clean runs first so that leftovers of an interrupted run cannot make CreateDirectoryA or
    // CREATE_NEW fail; the root, then the folder, then the file are made, each needing the one
    // before.
    void SetUp() override {
        Clean();
        ASSERT_TRUE(CreateDirectoryA(kRoot, nullptr)) << GetLastError();
        ASSERT_TRUE(CreateDirectoryA(kApp, nullptr)) << GetLastError();
        HANDLE file = CreateFileA(kSetup, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        CloseHandle(file);
    }
    void TearDown() override { Clean(); }
    // Removal goes file, folder, root, because RemoveDirectoryA removes only an empty directory;
    // results are ignored, so a part already missing does no harm.
    static void Clean() {
        DeleteFileA(kSetup);
        RemoveDirectoryA(kApp);
        RemoveDirectoryA(kRoot);
    }
    // Returns the alias form GetShortPathNameA gives, or an empty string when the call returns
    // zero.
    static std::string ShortForm(const char *path) {
        char buffer[MAX_PATH];
        DWORD n = GetShortPathNameA(path, buffer, sizeof buffer);
        return n ? std::string(buffer, n) : std::string();
    }
};
}  // namespace

TEST_F(PathsWin, ShortAndLongForms) {
    std::string shortSetup = ShortForm(kSetup);
    ASSERT_FALSE(shortSetup.empty());
    // When the short form equals the long one, the file system has no aliases and the checks below
    // would prove nothing.
    ASSERT_NE(shortSetup, kSetup) << "no short aliases on this file system";

    // With false, the components that are found come back in their short form: the folder becomes
    // its alias, and the unmatched last component with its argument is not looked up.
    char path[256] = "c:\\KUTEST-PATHS\\my application folder\\setup program.exe /X";
    ASSERT_TRUE(NormalizePath(path, sizeof path, false));
    // The last component with its argument is not found and stays as written.
    std::string shortApp = ShortForm(kApp);
    EXPECT_EQ(std::string(path), shortApp + "\\setup program.exe /X");


    // The drive letter is lowered, so the result shows normalisation restoring both the drive's
    // case and each component's stored case.
    std::string input = shortSetup;
    input[0] = 'c';
    char back[256];
    CopyText(back, input);
    ASSERT_TRUE(NormalizePath(back, sizeof back, true));
    EXPECT_STREQ(back, kSetup) << "long form keeps the case stored on disk";
}

TEST_F(PathsWin, TrailingBackslashWildcardsAndMissingParts) {
    struct Case {
        const char *input;
        const char *expected;
    } cases[] = {
        {"c:\\kutest-paths\\MY APPLICATION FOLDER\\", "C:\\kutest-paths\\My Application Folder\\"},
        {"C:\\KUTEST-PATHS\\My Application Folder\\*.*", "C:\\kutest-paths\\My Application Folder\\*.*"},
        {"C:\\KUTEST-PATHS\\missing\\file.txt", "C:\\kutest-paths\\missing\\file.txt"},
    };
    // Found components take the case stored on disk; a trailing backslash is kept, and a component
    // holding a wildcard or not found stays as written along with everything after it.
    for (const Case &c : cases) {
        char path[256];
        CopyText(path, c.input);
        EXPECT_TRUE(NormalizePath(path, sizeof path, true)) << c.input;
        EXPECT_STREQ(path, c.expected) << c.input;
    }
}

TEST_F(PathsWin, RelativeNameTakesTheCurrentDirectory) {
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    // README.TXT does not exist, so only the current directory is put before it; the directory is
    // restored before the check so later tests start where they did.
    ASSERT_TRUE(SetCurrentDirectoryA(kApp));
    char path[256] = "README.TXT";
    EXPECT_TRUE(NormalizePath(path, sizeof path, true));
    SetCurrentDirectoryA(saved);
    EXPECT_STREQ(path, "C:\\kutest-paths\\My Application Folder\\README.TXT");
}

TEST_F(PathsWin, TooLongPathIsLeftAlone) {
    // 256 characters or more: refused and left as it is, for a drive path and a UNC path alike.
    for (std::string start : {"C:\\", "\\\\server\\share\\"}) {
        char path[300];
        memset(path, 0xbd, sizeof path);
        // "C:\" is 3 characters, so 253 letters follow and the input is 256 long; the limit passed
        // to CopyText leaves the last byte at 0xbd as a guard.
        std::string input = start + std::string(256 - start.size(), 'a');
        CopyText(path, sizeof path - 8, input);
        ASSERT_EQ(strlen(path), 256u);
        EXPECT_FALSE(NormalizePath(path, sizeof path, true)) << start;
        EXPECT_EQ(std::string(path), input) << start;
        EXPECT_EQ(static_cast<unsigned char>(path[sizeof path - 1]), 0xbd) << start;
    }
}

TEST_F(PathsWin, ResultBeyondTheCallersBufferIsRefused) {
    // The short form fits the caller's buffer, the long form it stands for does not.
    std::string shortSetup = ShortForm(kSetup);
    ASSERT_NE(shortSetup, kSetup) << "no short aliases on this file system";
    ASSERT_LT(shortSetup.size() + 1, strlen(kSetup) + 1);
    // Eight guard bytes of 0xbd follow the size bytes handed to NormalizePath, so any write past
    // that size shows up below.
    std::vector<char> path(shortSetup.size() + 1 + 8, static_cast<char>(0xbd));
    size_t size = shortSetup.size() + 1;
    memcpy(path.data(), shortSetup.c_str(), size);
    EXPECT_FALSE(NormalizePath(path.data(), size, true));
    EXPECT_EQ(std::string(path.data()), shortSetup) << "the buffer must stay as it was";
    for (size_t i = size; i < path.size(); i++) EXPECT_EQ(static_cast<unsigned char>(path[i]), 0xbd) << i;

    // One byte more than the long form needs: accepted.
    std::vector<char> room(strlen(kSetup) + 1, '\0');
    memcpy(room.data(), shortSetup.c_str(), shortSetup.size() + 1);
    EXPECT_TRUE(NormalizePath(room.data(), room.size(), true));
    EXPECT_STREQ(room.data(), kSetup);

    // A UNC path: the server and share are kept as written, and the size rule holds the same.
    char unc[24];
    memset(unc, 0xbd, sizeof unc);
    // "\\srv\share\a.txt" is 17 characters, so 20 bytes hold it with its terminator, while 17
    // bytes cannot.
    CopyText(unc, 20, "\\\\srv\\share\\a.txt");
    EXPECT_TRUE(NormalizePath(unc, 20, true));
    EXPECT_STREQ(unc, "\\\\srv\\share\\a.txt");
    EXPECT_FALSE(NormalizePath(unc, 17, true)) << "17 bytes cannot hold 17 characters and the terminator";
    EXPECT_EQ(static_cast<unsigned char>(unc[20]), 0xbd);
}

TEST_F(PathsWin, FileExists) {
    // FileExists is true for a directory as well as a file, and false for a name that is absent.
    EXPECT_TRUE(FileExists(kSetup));
    EXPECT_TRUE(FileExists(kApp));
    EXPECT_FALSE(FileExists("C:\\kutest-paths\\nothing-here"));
}
