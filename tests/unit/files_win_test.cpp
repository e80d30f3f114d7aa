// File and directory removal against Wine's real file system.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "uninstall/restore.h"
#include "engine_sandbox.h"
#include "system_lock.h"
#include "wine_names.h"
#include "log/model.h"
#include "base/runstate.h"
#include "base/text.h"

using sandbox::Exists;

namespace {
const std::string kRoot = "C:\\kutest-files";
// A drive whose root is a folder of the test run (made by the links fixture, tests/unit/helpers):
// removals of a drive's root are tried on it, never on C:.
const std::string kStandInDrive = "K:";

// Whether the stand-in drive is there; fails the test when the fixture ran but made no drive.
bool StandInDriveReady() {
    if (!Exists("C:\\kutest-links")) return false;  // run outside ctest: the fixture made nothing
    EXPECT_TRUE(Exists(kStandInDrive + "\\keep.txt")) << "the fixture's drive " << kStandInDrive << " is not seen";
    return Exists(kStandInDrive + "\\keep.txt");
}

class FilesWin : public ::testing::Test {
  protected:
    helpers::SystemLock lock_;
    char ownPath[TEXT_SIZE] = "";
    char systemDirectory[260] = "";
    void SetUp() override {
        // Every test here works in the one root folder: side by side they would empty each other's.
        ASSERT_TRUE(lock_.Acquire("kutest-files")) << "another test kept the folder";
        sandbox::RemoveTree(kRoot);
        ASSERT_TRUE(CreateDirectoryA(kRoot.c_str(), nullptr)) << GetLastError();
        runState.ownProgramPath = ownPath;
        runState.ownFileTouched = 0;
        readerResults.systemDirectory = systemDirectory;
    }
    void TearDown() override {
        sandbox::RemoveTree(kRoot);
        runState.ownProgramPath = nullptr;
        runState.ownFileTouched = 0;
        readerResults.systemDirectory = nullptr;
        runState.windowsDirectory = runState.systemDirectory = nullptr;
    }
    // Points the engine's Windows and system directory at folders of the sandbox, each holding a
    // sentinel file, so that a removal that fails to spare them empties only these.
    void StandInSystemFolders() {
        Make({"WINDOWS\\", "WINDOWS\\sentinel.tmp", "WINDOWS\\SYSTEM32\\", "WINDOWS\\SYSTEM32\\sentinel.tmp"});
        runState.windowsDirectory = windowsStandIn.c_str();
        runState.systemDirectory = systemStandIn.c_str();
    }
    const std::string windowsStandIn = kRoot + "\\WINDOWS";
    const std::string systemStandIn = kRoot + "\\WINDOWS\\SYSTEM32";
    // Creates folders and files below the root; a name ending in a backslash is a folder.
    static void Make(const std::vector<std::string> &names) {
        for (const std::string &name : names) {
            std::string path = kRoot + "\\" + name;
            if (path.back() == '\\') {
                path.pop_back();
                ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path << ": " << GetLastError();
            } else {
                ASSERT_TRUE(sandbox::WriteFile(path, name)) << path << ": " << GetLastError();
            }
        }
    }
    // Checks which of the names below the root exist.
    static void Expect(const std::vector<std::string> &present, const std::vector<std::string> &gone,
                       const char *context) {
        for (const std::string &name : present) EXPECT_TRUE(Exists(kRoot + "\\" + name)) << context << ": " << name << " removed";
        for (const std::string &name : gone) EXPECT_FALSE(Exists(kRoot + "\\" + name)) << context << ": " << name << " left";
    }
};
}  // namespace

TEST_F(FilesWin, OwnFileNoticedInShortFormWhateverTheDeletion) {
    Make({"Own Program Folder\\", "Own Program Folder\\Own Program.exe"});
    std::string own = kRoot + "\\Own Program Folder\\Own Program.exe";
    CopyText(ownPath, own);
    char shortForm[MAX_PATH];
    ASSERT_NE(GetShortPathNameA(own.c_str(), shortForm, sizeof shortForm), 0u) << GetLastError();
    ASSERT_STRNE(shortForm, own.c_str()) << "no short aliases";

    EXPECT_EQ(RemoveFile(shortForm), 0) << shortForm;
    EXPECT_EQ(runState.ownFileTouched, 1);
    EXPECT_FALSE(Exists(own));

    runState.ownFileTouched = 0;
    EXPECT_EQ(RemoveFile(own.c_str()), 1) << "already gone";
    EXPECT_EQ(runState.ownFileTouched, 1) << "noticed although the deletion failed";

    runState.ownFileTouched = 0;
    Make({"other.exe"});
    EXPECT_EQ(RemoveFile((kRoot + "\\other.exe").c_str()), 0);
    EXPECT_EQ(runState.ownFileTouched, 0) << "another file";
}

TEST_F(FilesWin, OwnFileNoticedInEveryWrittenForm) {
    Make({"Own Program Folder\\", "Own Program Folder\\Own Program.exe", "Own Program Folder\\Own Program.dll",
          "Other Folder\\"});
    std::string folder = kRoot + "\\Own Program Folder";
    std::string own = folder + "\\Own Program.exe";
    CopyText(ownPath, own);
    char shortFolder[MAX_PATH];
    char shortOwn[MAX_PATH];
    ASSERT_NE(GetShortPathNameA(folder.c_str(), shortFolder, sizeof shortFolder), 0u) << GetLastError();
    ASSERT_NE(GetShortPathNameA(own.c_str(), shortOwn, sizeof shortOwn), 0u) << GetLastError();
    std::string shortName = shortOwn + (strlen(shortFolder) + 1);
    ASSERT_NE(shortName, "Own Program.exe") << "no short aliases";
    std::string lowerShort = shortOwn;
    CharLowerA(lowerShort.data());
    const struct {
        std::string path;
        int noticed;
        const char *context;
    } cases[] = {
        {own, 1, "long form"},
        {shortOwn, 1, "short form"},
        {lowerShort, 1, "short form in lower case"},
        {std::string(shortFolder) + "\\OWN PROGRAM.EXE", 1, "short folder, long name in capitals"},
        {folder + "\\" + shortName, 1, "long folder, short name"},
        {folder + "\\Own Program.dll", 0, "another file beside it"},
        {kRoot + "\\Other Folder\\Own Program.exe", 0, "the same name in another folder"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(sandbox::WriteFile(own, "own"));
        ASSERT_TRUE(sandbox::WriteFile(folder + "\\Own Program.dll", "dll"));
        runState.ownFileTouched = 0;
        RemoveFile(c.path.c_str());
        EXPECT_EQ(runState.ownFileTouched, c.noticed) << c.context << ": " << c.path;
    }
}

TEST_F(FilesWin, ReadOnlyFilesNeedTheirAttributesReset) {
    std::string path = kRoot + "\\locked.txt";
    ASSERT_TRUE(sandbox::WriteFile(path, "x", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(RemoveFile(path.c_str()), 1) << "read-only file deleted by RemoveFile alone";
    EXPECT_TRUE(Exists(path));
    RemoveInstalledFile(path.c_str());
    EXPECT_FALSE(Exists(path));

    // One that cannot be deleted (held open) ends with its attributes reset all the same.
    ASSERT_TRUE(sandbox::WriteFile(path, "x", FILE_ATTRIBUTE_READONLY));
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RemoveFileEvenReadOnly(path.c_str()), 1);
    CloseHandle(held);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "attributes not reset";
    EXPECT_EQ(RemoveFileEvenReadOnly(path.c_str()), 0);
    EXPECT_FALSE(Exists(path));

    ASSERT_TRUE(CreateDirectoryA((kRoot + "\\ro").c_str(), nullptr));
    SetFileAttributesA((kRoot + "\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RemoveDirectoryEntry((kRoot + "\\ro").c_str()), 0) << GetLastError();
    EXPECT_EQ(SetNormalAttributes((kRoot + "\\missing").c_str(), 0), 1);
}

TEST_F(FilesWin, HelpCompanions) {
    struct Case {
        const char *remove;
        std::vector<std::string> gone, present;
    } cases[] = {
        {"HELP.HLP", {"HELP.HLP", "HELP.GID", "HELP.FTS"}, {"HELP.TXT", "README.GID"}},
        {"guide.hlp", {"guide.hlp", "guide.GID"}, {"guide.txt"}},  // no .FTS beside it: no error
        {"README.TXT", {"README.TXT"}, {"README.GID"}},
    };
    Make({"HELP.HLP", "HELP.GID", "HELP.FTS", "HELP.TXT", "README.TXT", "README.GID", "guide.hlp", "guide.GID", "guide.txt"});
    for (const Case &c : cases) {
        RemoveInstalledFile((kRoot + "\\" + c.remove).c_str());
        Expect(c.present, c.gone, c.remove);
    }
}

TEST_F(FilesWin, SingleFileAndWildcardRemoval) {
    Make({"app.exe", "a.dll", "B.DLL", "keep.txt", "sub.dll\\", "sub.dll\\inner.dll"});
    std::string single = kRoot + "\\app.exe";
    EXPECT_EQ(RemoveOrRestoreFile(single.c_str(), "", true), 1) << "restore without a backup only removes";
    EXPECT_EQ(RemoveOrRestoreFile((kRoot + "\\*.DLL").c_str(), "C:\\nowhere.bak", true), 1);
    Expect({"keep.txt", "sub.dll", "sub.dll\\inner.dll"}, {"app.exe", "a.dll", "B.DLL"}, "*.DLL");
    EXPECT_EQ(RemoveOrRestoreFile((kRoot + "\\sub.dll\\*.*").c_str(), "", false), 1);
    Expect({"sub.dll"}, {"sub.dll\\inner.dll"}, "*.* in an ordinary folder");
}

TEST_F(FilesWin, StarDotStarSparesShortAndSystemFolders) {
    StandInSystemFolders();
    std::string windows = windowsStandIn;
    Make({"cwd.tmp"});
    std::string lowerWindows = windows;
    CharLowerA(lowerWindows.data());
    // Any pattern over them, not only one that matches every file: what it matches is every program's.
    const std::string refused[] = {windows + "\\*.*", lowerWindows + "\\*.*", systemStandIn + "\\*.*", "*.*", "*.tmp",
                                   windows + "\\*.tmp", systemStandIn + "\\sentinel.*"};
    SetCurrentDirectoryA(kRoot.c_str());  // a pattern without a folder is not taken from here
    for (const std::string &pattern : refused)
        EXPECT_EQ(RemoveOrRestoreFile(pattern.c_str(), "", false), 0) << pattern;
    SetCurrentDirectoryA("C:\\");
    Expect({"WINDOWS\\sentinel.tmp", "WINDOWS\\SYSTEM32\\sentinel.tmp", "cwd.tmp"}, {}, "refused patterns");
    if (!StandInDriveReady()) GTEST_SKIP() << "no stand-in drive: the ctest fixture unit_links_setup did not run";
    // A drive's root, named in full and as the root of the current drive.
    ASSERT_TRUE(SetCurrentDirectoryA((kStandInDrive + "\\").c_str())) << GetLastError();
    for (const std::string &pattern : {kStandInDrive + "\\*.*", std::string("\\*.*")})
        EXPECT_EQ(RemoveOrRestoreFile(pattern.c_str(), "", false), 0) << pattern;
    SetCurrentDirectoryA("C:\\");
    EXPECT_TRUE(Exists(kStandInDrive + "\\keep.txt")) << "the drive's root was emptied";
}

// A protected folder is known in every form that names it: short names, "." and "..", a doubled
// backslash; and "*" stands for every entry as "*.*" does.
TEST_F(FilesWin, ProtectedFolderInEveryWrittenForm) {
    Make({"Sys Folder\\", "Sys Folder\\driver.sys", "Sys Folder\\sub\\", "Sys Folder\\sub\\keep.txt", "Other\\"});
    std::string folder = kRoot + "\\Sys Folder";
    CopyText(systemDirectory, folder);
    char shortBuffer[MAX_PATH];
    DWORD n = GetShortPathNameA(folder.c_str(), shortBuffer, sizeof shortBuffer);
    ASSERT_TRUE(n > 0 && n < sizeof shortBuffer) << GetLastError();
    std::string shortForm(shortBuffer, n);
    ASSERT_NE(shortForm, folder) << "no short names on this file system";
    const std::string forms[] = {folder, shortForm, folder + "\\.", kRoot + "\\Other\\..\\SYS FOLDER",
                                 kRoot + "\\.\\Sys Folder\\", shortForm + "\\sub\\.."};
    for (const std::string &form : forms) {
        for (const char *name : {"\\*.*", "\\*", "\\**"}) {
            std::string pattern = form + name;
            EXPECT_EQ(RemoveOrRestoreFile(pattern.c_str(), "", false), 0) << pattern;
        }
        RemoveDirectoryTree(form.c_str(), true);
        Expect({"Sys Folder\\driver.sys", "Sys Folder\\sub\\keep.txt"}, {}, form.c_str());
    }

    // The root of the drive, written so that the text is long enough to pass the length rule.
    std::string sentinel = "C:\\kutest-files-root.tmp";
    ASSERT_TRUE(sandbox::WriteFile(sentinel, "x"));
    for (const std::string &root : {kRoot + "\\..", std::string("C:\\."), std::string("C:\\\\")})
        EXPECT_EQ(RemoveOrRestoreFile((root + "\\*").c_str(), "", false), 0) << root;
    EXPECT_TRUE(Exists(sentinel)) << "files in the root removed";
    DeleteFileA(sentinel.c_str());

    // An ordinary folder is still emptied by "*".
    Make({"Other\\a.txt"});
    EXPECT_EQ(RemoveOrRestoreFile((kRoot + "\\Other\\*").c_str(), "", false), 1);
    Expect({"Other"}, {"Other\\a.txt"}, "* in an ordinary folder");
}

TEST_F(FilesWin, TreeWithAndWithoutFullRemoval) {
    const std::vector<std::string> tree = {"T\\", "T\\empty\\", "T\\empty\\deeper\\", "T\\a\\", "T\\a\\b\\",
                                           "T\\a\\b\\file.txt", "T\\top.txt", "T\\ro.txt"};
    Make(tree);
    SetFileAttributesA((kRoot + "\\T\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    RemoveDirectoryTree((kRoot + "\\T").c_str(), false);
    Expect({"T", "T\\a", "T\\a\\b", "T\\a\\b\\file.txt", "T\\top.txt", "T\\ro.txt"}, {"T\\empty"}, "empty-only");
    RemoveDirectoryTree((kRoot + "\\T").c_str(), true);
    Expect({}, {"T"}, "full");
}

TEST_F(FilesWin, DotFoldersAndSystemFoldersStay) {
    Make({"T\\", "T\\.cache\\", "T\\.cache\\entry", "T\\sys\\", "T\\sys\\driver.sys", "T\\other\\", "T\\other\\x"});
    CopyText(systemDirectory, kRoot + "\\T\\SYS");
    RemoveDirectoryTree((kRoot + "\\T").c_str(), true);
    Expect({"T", "T\\.cache\\entry", "T\\sys\\driver.sys"}, {"T\\other"}, "full removal around them");

    StandInSystemFolders();
    for (const std::string &folder : {windowsStandIn, systemStandIn})
        RemoveDirectoryTree(folder.c_str(), true);
    Expect({"WINDOWS\\sentinel.tmp", "WINDOWS\\SYSTEM32\\sentinel.tmp"}, {}, "the Windows and system directory");
    if (!StandInDriveReady()) GTEST_SKIP() << "no stand-in drive: the ctest fixture unit_links_setup did not run";
    for (const std::string &root : {kStandInDrive + "\\", kStandInDrive})
        RemoveDirectoryTree(root.c_str(), true);
    EXPECT_TRUE(Exists(kStandInDrive + "\\keep.txt")) << "the drive's root was emptied";
}

// Folders joined by links (made by the test run from the Linux side, tests/unit/helpers): a tree
// removal never goes through a link, and with full removal it removes the link itself.
TEST_F(FilesWin, TreeRemovalNeverGoesThroughALink) {
    const std::string links = "C:\\kutest-links";
    // Run outside ctest, the fixture made nothing; once it ran, the links must show as links.
    if (!Exists(links + "\\tree\\own.txt")) GTEST_SKIP() << "no linked folders: the ctest fixture unit_links_setup did not run";
    DWORD attributes = GetFileAttributesA((links + "\\tree\\link").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the fixture's link is not seen";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << "a link without the reparse attribute: " << std::hex << attributes;
    ASSERT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    const std::vector<std::string> outside = {"\\outside\\keep.txt", "\\outside\\inner\\keep.txt",
                                              "\\outside\\empty"};
    auto expectOutside = [&](const char *context) {
        for (const std::string &name : outside) EXPECT_TRUE(Exists(links + name)) << context << ": " << name << " removed";
    };

    RemoveDirectoryTree((links + "\\tree").c_str(), false);
    expectOutside("empty-only removal of a tree holding links");
    EXPECT_TRUE(Exists(links + "\\tree\\link")) << "empty-only removal removed a link";
    RemoveDirectoryTree((links + "\\toplink").c_str(), false);
    expectOutside("empty-only removal of a link");
    EXPECT_TRUE(Exists(links + "\\toplink"));

    // Whether the system removes a directory link itself (Windows does; Wine 8 refuses, taking the
    // link for the directory it names): the full removal's links go exactly when it does.
    bool linksRemovable = RemoveDirectoryA((links + "\\probe").c_str()) != 0;
    RemoveDirectoryTree((links + "\\tree").c_str(), true);
    expectOutside("full removal of a tree holding links");
    EXPECT_EQ(Exists(links + "\\tree\\link"), !linksRemovable) << "links removable: " << linksRemovable;
    EXPECT_EQ(Exists(links + "\\tree\\sub\\deeper"), !linksRemovable) << "links removable: " << linksRemovable;
    EXPECT_FALSE(Exists(links + "\\tree\\own.txt"));
    EXPECT_EQ(Exists(links + "\\tree"), !linksRemovable) << "links removable: " << linksRemovable;
    RemoveDirectoryTree((links + "\\toplink").c_str(), true);
    expectOutside("full removal of a link");
    EXPECT_EQ(Exists(links + "\\toplink"), !linksRemovable) << "links removable: " << linksRemovable;
    if (!linksRemovable) std::cout << "[   NOTE   ] the system does not remove directory links: they stayed\n";
    // The rest is the fixture's to remove, from the Linux side: a removal from here would go through
    // the links Wine keeps and empty the stand-in drive that later tests use.
}

// The tree removal checks every level by what the folder is: a folder standing in for the Windows
// folder (made by the links fixture) stays when the tree around it is named through drive K:,
// through a link on the way or through drive Z:, names that share no text with its own.
TEST_F(FilesWin, TreeRemovalKnowsAFolderUnderEveryName) {
    const std::string drive = "C:\\kutest-links\\drive";
    if (!StandInDriveReady() || !Exists(drive + "\\parent\\standin\\keep.txt"))
        GTEST_SKIP() << "no stand-in drive: the ctest fixture unit_links_setup did not run";
    const std::string standIn = drive + "\\parent\\standin";
    runState.windowsDirectory = standIn.c_str();
    const std::string trees[] = {kStandInDrive + "\\parent", "C:\\kutest-links\\alias\\parent",
                                 sandbox::UnixDriveName(drive + "\\parent")};
    for (const std::string &tree : trees) {
        if (tree.empty()) continue;  // no drive Z: outside Wine
        ASSERT_TRUE(sandbox::WriteFile(drive + "\\parent\\own.txt", "own"));
        RemoveDirectoryTree(tree.c_str(), true);
        EXPECT_FALSE(Exists(drive + "\\parent\\own.txt")) << tree << ": the tree around it was not removed";
        EXPECT_TRUE(Exists(standIn + "\\keep.txt")) << tree << ": the stand-in Windows folder was emptied";
    }
}

TEST_F(FilesWin, EntriesBeyondThePathBufferAreSkipped) {
    // A folder of 240 characters: its own entries fit, an entry with a long name does not.
    std::string deep = kRoot + "\\" + std::string(240 - kRoot.size() - 1, 'd');
    ASSERT_EQ(deep.size(), 240u);
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << GetLastError();
    std::wstring wideDeep = L"\\\\?\\" + std::wstring(deep.begin(), deep.end());
    std::wstring longName = wideDeep + L"\\" + std::wstring(30, L'n') + L".dll";
    HANDLE file = CreateFileW(longName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(file);
    ASSERT_TRUE(sandbox::WriteFile(deep + "\\s.dll", "x"));

    EXPECT_EQ(RemoveOrRestoreFile((deep + "\\*.dll").c_str(), "", false), 1);
    EXPECT_FALSE(Exists(deep + "\\s.dll"));
    EXPECT_NE(GetFileAttributesW(longName.c_str()), INVALID_FILE_ATTRIBUTES) << "long entry not skipped";

    ASSERT_TRUE(sandbox::WriteFile(deep + "\\s.txt", "x"));
    RemoveDirectoryTree(deep.c_str(), true);
    EXPECT_FALSE(Exists(deep + "\\s.txt"));
    EXPECT_TRUE(Exists(deep)) << "the skipped entry keeps its folder";
}

// A folder that holds a shared folder is as shared as it is: the one above the user's application
// data (no shared folder itself) is never cleaned of its empty folders.
TEST_F(FilesWin, FolderAboveASharedFolderStays) {
    char appData[MAX_PATH];
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                            KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD size = sizeof appData;
    LONG read = RegQueryValueExA(key, "AppData", nullptr, nullptr, reinterpret_cast<BYTE *>(appData), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) GTEST_SKIP() << "the system names no application data folder: " << read;
    const std::string shared = appData;
    const std::string above = shared.substr(0, shared.find_last_of('\\'));
    ASSERT_GT(above.size(), 3u) << shared;
    const std::string empty = above + "\\KorvelAboveShared";
    sandbox::RemoveTree(empty);
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr)) << GetLastError();
    RemoveDirectoryTree(above.c_str(), false);
    EXPECT_TRUE(Exists(empty)) << above << ": an empty folder in it was removed";
    EXPECT_TRUE(Exists(shared));
    sandbox::RemoveTree(empty);
}

// The shell's shared folders, as the system names them, are never emptied, cleaned of empty folders
// or removed, in any spelling; a folder of a product inside one still goes, and a file named after
// a device is no file to remove.
TEST_F(FilesWin, SharedFoldersStayAndTheirSubfoldersGo) {
    char programFiles[MAX_PATH];
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD size = sizeof programFiles;
    LONG read = RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr, reinterpret_cast<BYTE *>(programFiles), &size);
    RegCloseKey(key);
    ASSERT_EQ(read, ERROR_SUCCESS);
    const std::string folder = programFiles;
    const std::string empty = folder + "\\KorvelFilesEmpty", gizmo = folder + "\\KorvelFilesGizmo";
    sandbox::RemoveTree(empty), sandbox::RemoveTree(gizmo);
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryA(gizmo.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(sandbox::WriteFile(gizmo + "\\GIZMO.DLL", "x"));
    for (const std::string &form : {folder, folder + "\\KorvelFilesGizmo\\..", "\\\\?\\" + folder,
                                    "\\\\localhost\\" + folder.substr(0, 1) + "$" + folder.substr(2)}) {
        EXPECT_EQ(RemoveOrRestoreFile((form + "\\*.*").c_str(), "", false), 0) << form;
        RemoveDirectoryTree(form.c_str(), false);
        EXPECT_TRUE(Exists(empty)) << form << ": another program's empty folder removed";
    }
    EXPECT_EQ(RemoveOrRestoreFile((gizmo + "\\*.*").c_str(), "", false), 1);
    EXPECT_FALSE(Exists(gizmo + "\\GIZMO.DLL"));
    RemoveDirectoryTree(gizmo.c_str(), false);
    EXPECT_FALSE(Exists(gizmo)) << "the product's own folder in Program Files stays";
    EXPECT_EQ(RemoveOrRestoreFile((kRoot + "\\CON").c_str(), "", false), 0) << "a device's name";
    EXPECT_EQ(RemoveOrRestoreFile((kRoot + "\\nul.txt").c_str(), "", false), 0) << "a device's name";
    sandbox::RemoveTree(empty), sandbox::RemoveTree(gizmo);
}
