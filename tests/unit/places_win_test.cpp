// Shared folders named so that no text matches: through drive Z: (the Linux root, which holds the
// prefix) and through links the test run makes (tests/unit/helpers). The guard knows each by what
// it is, and a product's folder named the same way is still its own.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "base/places.h"
#include "base/runstate.h"
#include "engine/guard.h"
#include "tree_removal.h"
#include "wine_names.h"

namespace {

// A folder of the shell's (a CSIDL value), without a trailing backslash; "" when there is none.
std::string ShellFolder(int id) {
    char path[MAX_PATH];
    return SHGetFolderPathA(nullptr, id, nullptr, 0, path) == S_OK ? std::string(path) : std::string();
}

std::string WithoutSlash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

class PlacesWin : public ::testing::Test {
  protected:
    const std::string product = WithoutSlash(ShellFolder(CSIDL_PROGRAM_FILES)) + "\\KuPlacesGizmo";
    void SetUp() override {
        runState = RunState{};
        runState.platform = PLATFORM_NT;
        ForgetSharedPlaces();
        sandbox::RemoveTree(product);
        ASSERT_TRUE(CreateDirectoryA(product.c_str(), nullptr)) << product << ": " << GetLastError();
    }
    void TearDown() override {
        sandbox::RemoveTree(product);
        ForgetSharedPlaces();
    }
};

struct Case {
    std::string context;
    std::string path;
    Guard guard;
};

void ExpectGuards(const Case *cases, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const Case &c = cases[i];
        ASSERT_FALSE(c.path.empty()) << c.context << ": no name";
        EXPECT_EQ(GuardOfFolder(c.path), c.guard) << c.context << ": " << c.path;
        EXPECT_EQ(IsSharedFolder(c.path), c.guard != GUARD_NONE) << c.context << ": " << c.path;
    }
}

}  // namespace

TEST_F(PlacesWin, SharedFoldersThroughDriveZ) {
    char windows[MAX_PATH], temp[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    if (sandbox::UnixDriveName(windows).empty()) GTEST_SKIP() << "no drive Z: of the Linux root: not Wine";
    std::string profile = ShellFolder(CSIDL_PROFILE);
    ASSERT_FALSE(profile.empty());
    std::string profilesRoot = profile.substr(0, profile.rfind('\\'));
    std::string publicProfile = profilesRoot + "\\Public";
    if (GetFileAttributesA(publicProfile.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no " << publicProfile;
    auto z = sandbox::UnixDriveName;
    const Case cases[] = {
        {"the Windows folder", z(windows), GUARD_SHARED},
        {"the system folder", z(ShellFolder(CSIDL_SYSTEM)), GUARD_SHARED},
        {"the temporary folder", z(WithoutSlash(temp)), GUARD_SHARED},
        {"the user's StartUp", z(ShellFolder(CSIDL_STARTUP)), GUARD_SHARED},
        {"the user's profile", z(profile), GUARD_SHARED},
        {"another profile, directly in the profiles root", z(publicProfile), GUARD_SHARED},
        {"the profiles root", z(profilesRoot), GUARD_SHARED},
        {"drive C:'s root, an ancestor of them all", z("C:\\"), GUARD_SHARED},
        {"the product's own folder", z(product), GUARD_NONE},
        {"a folder not there, compared by its text", z(windows) + "\\KuPlacesNoSuch", GUARD_NONE},
    };
    ExpectGuards(cases, sizeof cases / sizeof cases[0]);
}

// The links fixture's link to the profiles root: a profile and its Start Menu through it.
TEST_F(PlacesWin, SharedFoldersThroughALink) {
    const std::string links = "C:\\kutest-profiles\\link";
    if (GetFileAttributesA(links.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no linked folders: the ctest fixture unit_links_setup did not run";
    std::string profile = ShellFolder(CSIDL_PROFILE);
    std::string startMenu = ShellFolder(CSIDL_STARTMENU);
    size_t rootLength = profile.rfind('\\');
    ASSERT_NE(rootLength, std::string::npos) << profile;
    ASSERT_EQ(profile.substr(0, rootLength), "C:\\users") << "the fixture links the profiles root C:\\users";
    ASSERT_EQ(startMenu.compare(0, profile.size(), profile), 0) << startMenu << " is not in " << profile;
    std::string linked = links + profile.substr(rootLength);
    const Case cases[] = {
        {"the profiles root", links, GUARD_SHARED},
        {"the user's profile", linked, GUARD_SHARED},
        {"the user's Start Menu", linked + startMenu.substr(profile.size()), GUARD_SHARED},
        {"the Start Menu through drive Z: and the link", sandbox::UnixDriveName(linked + startMenu.substr(profile.size())), GUARD_SHARED},
        {"a folder not there", linked + "\\KuPlacesNoSuch", GUARD_NONE},
    };
    ExpectGuards(cases, sizeof cases / sizeof cases[0]);
}

// Folders of a profile that only newer systems name (their known folders), and the Public ones:
// shared by their names in the profile, and a product's folder beside them is not.
TEST_F(PlacesWin, ProfilesOwnFoldersAreShared) {
    std::string profile = ShellFolder(CSIDL_PROFILE);
    ASSERT_FALSE(profile.empty());
    std::string profilesRoot = profile.substr(0, profile.rfind('\\'));
    const Case cases[] = {
        {"the user's Contacts", profile + "\\Contacts", GUARD_SHARED},
        {"the user's Downloads", profile + "\\downloads", GUARD_SHARED},
        {"the user's Saved Games", profile + "\\Saved Games", GUARD_SHARED},
        {"the user's LocalLow", profile + "\\AppData\\LocalLow", GUARD_SHARED},
        {"the user's Local\\Microsoft", profile + "\\AppData\\Local\\Microsoft", GUARD_SHARED},
        {"the Public Documents", profilesRoot + "\\Public\\Documents", GUARD_SHARED},
        {"a product's folder in the user's Local", profile + "\\AppData\\Local\\KuPlacesGizmo", GUARD_NONE},
    };
    ExpectGuards(cases, sizeof cases / sizeof cases[0]);
}

// A 32-bit program on 64-bit Windows is shown the x86 Program Files by the shell and its registry
// view; the 64-bit Program Files and Common Files it learns of only from the environment
// (ProgramW6432, CommonProgramW6432). A folder named there is shared; a product's folder in it is not.
TEST_F(PlacesWin, FoldersTheEnvironmentNamesAreShared) {
    const std::string wide = "C:\\KuPlacesWide";
    sandbox::RemoveTree(wide);
    ASSERT_TRUE(CreateDirectoryA(wide.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((wide + "\\Common").c_str(), nullptr));
    char before[MAX_PATH] = "";
    char commonBefore[MAX_PATH] = "";
    bool had = GetEnvironmentVariableA("ProgramW6432", before, sizeof before) != 0;
    bool commonHad = GetEnvironmentVariableA("CommonProgramW6432", commonBefore, sizeof commonBefore) != 0;
    ASSERT_TRUE(SetEnvironmentVariableA("ProgramW6432", wide.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableA("CommonProgramW6432", (wide + "\\Common").c_str()));
    ForgetSharedPlaces();
    const Case cases[] = {
        {"the 64-bit Program Files", wide, GUARD_SHARED},
        {"the 64-bit Common Files", wide + "\\Common", GUARD_SHARED},
        {"a product's folder in it", wide + "\\Gizmo", GUARD_NONE},
    };
    ExpectGuards(cases, sizeof cases / sizeof cases[0]);
    SetEnvironmentVariableA("ProgramW6432", had ? before : nullptr);
    SetEnvironmentVariableA("CommonProgramW6432", commonHad ? commonBefore : nullptr);
    sandbox::RemoveTree(wide);
}
