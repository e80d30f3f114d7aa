// The places every program shares: each spelling of a path, each shared folder and key, and the
// folders and keys below them that an uninstall must still remove.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/places.h"
#include "base/platform.h"
#include "log_sandbox.h"

using namespace logtest;
using PlacesOnDisk = LogTest;

// Each case reduces one spelling to the single form places are compared in. Slashes become
// backslashes. "." and ".." are folded without climbing above the root, so
// "C:\\g\\app\\..\\..\\windows" loses both "app" and "g". Doubled or trailing backslashes and
// trailing dots or blanks go. "\\\\?\\" is dropped, "\\\\?\\UNC\\" and "//" become "\\\\", and
// "\\\\host\\C$" becomes drive C:. Device paths, a bare server, relative and drive-relative paths
// give no form.
TEST(Places, ResolvePathTextReadsEverySpelling) {
    struct Case {
        const char *path;
        const char *resolved;  // nullptr: names no place
    } cases[] = {
        {"C:\\Program Files\\Gizmo", "C:\\Program Files\\Gizmo"},
        {"C:/windows/system32/x.dll", "C:\\windows\\system32\\x.dll"},
        {"C:\\g\\app\\..\\..\\windows\\system32\\x.dll", "C:\\windows\\system32\\x.dll"},
        {"C:\\\\Windows\\\\", "C:\\Windows"},
        {"C:\\Windows\\.", "C:\\Windows"},
        {"C:\\Windows. \\", "C:\\Windows"},
        {"E:\\x\\..", "E:\\"},
        {"C:\\..\\..\\.", "C:\\"},
        {"\\\\?\\C:\\Program Files\\Gizmo\\..", "C:\\Program Files"},
        {"\\\\?\\UNC\\srv\\share\\dir", "\\\\srv\\share\\dir"},
        {"\\\\host\\C$\\Program Files", "C:\\Program Files"},
        {"\\\\host\\d$", "d:\\"},
        {"\\\\SRV\\SHARE\\.", "\\\\SRV\\SHARE"},
        {"\\\\SRV\\\\SHARE\\", "\\\\SRV\\SHARE"},
        {"\\\\SRV\\SHARE\\a\\..\\..", "\\\\SRV\\SHARE"},
        {"//srv/share/x/", "\\\\srv\\share\\x"},
        {"\\\\.\\C:\\Windows", nullptr},
        {"\\\\.\\PhysicalDrive0", nullptr},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1", nullptr},
        {"\\\\?\\Volume{0}\\", nullptr},
        {"\\\\srv", nullptr},
        {"relative\\x", nullptr},
        {"C:x", nullptr},
        {"\\Windows", nullptr},
    };
    for (const Case &c : cases) {
        char resolved[TEXT_SIZE];
        // The buffer is filled with a non-zero byte first, so a result that was not written and
        // terminated in full cannot pass as a leftover or empty string.
        memset(resolved, 0xbd, sizeof resolved);
        bool ok = ResolvePathText(c.path, resolved);
        // ok must be true exactly when the case names a result; on failure the message shows only
        // the path.
        EXPECT_EQ(ok, c.resolved != nullptr) << c.path << " gave " << (ok ? resolved : "nothing");
        if (ok && c.resolved) {
            EXPECT_STREQ(resolved, c.resolved) << c.path;
        }
    }
    char resolved[TEXT_SIZE];
    // 303 characters: "C:\\" and 300 letters.
    std::string tooLong = "C:\\" + std::string(300, 'a');
    // The call must fail rather than return the path shortened to fit the buffer.
    EXPECT_FALSE(ResolvePathText(tooLong, resolved)) << "a path over 255 characters is never cut";
}

// Device-namespace paths start with "\\\\.\\", "//./" or "\\\\?\\GLOBALROOT"; "\\\\?\\" before a
// drive or UNC is a plain path, and "" is none. Device file names are judged by the last component
// only, without regard to case, and still count with an extension or a trailing blank ("nul.txt",
// "aux "). "com10", "LPT0", "null" and "x.nul" are not devices, and CON as a folder on the way
// does not count.
TEST(Places, DeviceNamespaceAndDeviceNames) {
    for (const char *path : {"\\\\.\\C:\\x", "//./C:/x", "\\\\?\\GLOBALROOT\\x", "\\\\.\\CON"})
        EXPECT_TRUE(IsDeviceNamespacePath(path)) << path;
    for (const char *path : {"\\\\?\\C:\\x", "\\\\?\\UNC\\s\\h\\x", "\\\\srv\\share\\x", "C:\\x", ""})
        EXPECT_FALSE(IsDeviceNamespacePath(path)) << path;
    for (const char *path : {"C:\\app\\CON", "C:\\app\\nul.txt", "C:\\app\\Com1", "C:/app/LPT9.log", "C:\\app\\aux ",
                             "PRN", "C:\\app\\CLOCK$", "C:\\app\\conout$"})
        EXPECT_TRUE(IsDeviceFileName(path)) << path;
    for (const char *path : {"C:\\app\\CONFIG.SYS", "C:\\app\\com10", "C:\\app\\LPT0", "C:\\app\\null",
                             "C:\\CON\\a.txt", "C:\\app\\x.nul"})
        EXPECT_FALSE(IsDeviceFileName(path)) << path;
}

// The decision over a list of places, without asking the system.
TEST(Places, SharedPlacesTheirAncestorsAndProfileFolders) {
    // Static storage, so the count and the overflow flag are reset by hand before use.
    static SharedPlaceList list;
    list.count = 0;
    list.overflowed = false;
    // Listed without children: only these folders and their ancestors are shared, not what lies in
    // them.
    for (const char *place : {"C:\\Program Files", "C:\\Program Files\\Common Files",
                              "C:\\Documents and Settings\\bob\\Start Menu\\Programs", "\\\\srv\\share\\Public"})
        ASSERT_TRUE(AddSharedPlace(list, place, false)) << place;
    // The profiles root is listed with its children, so bob and alice directly in it are shared,
    // but nothing below either of them is.
    ASSERT_TRUE(AddSharedPlace(list, "C:\\Documents and Settings", true));
    struct Case {
        const char *form;
        bool shared;
    } cases[] = {
        {"C:\\", true},
        {"\\\\srv\\share", true},
        {"C:\\Program Files", true},
        {"c:\\program files", true},
        {"C:\\Program Files\\Common Files", true},
        {"C:\\Documents and Settings", true},
        {"C:\\Documents and Settings\\bob", true},
        {"C:\\Documents and Settings\\alice", true},  // every profile folder
        {"C:\\Documents and Settings\\bob\\Start Menu", true},
        {"C:\\Documents and Settings\\bob\\Start Menu\\Programs", true},
        {"\\\\srv\\share\\Public", true},
        // What a product installed there still goes.
        {"C:\\Program Files\\Gizmo", false},
        {"C:\\Program Files\\Common Files\\Gizmo", false},
        {"C:\\Documents and Settings\\alice\\Gizmo", false},
        {"C:\\Documents and Settings\\bob\\Start Menu\\Programs\\Gizmo", false},
        {"\\\\srv\\share\\Gizmo", false},
        {"C:\\Program", false},
        {"C:\\Program Files (x86)", false},
        {"D:\\Program Files", false},
    };
    // Matching ignores case and works on whole components. "C:\\Program" and "C:\\Program Files
    // (x86)" share text with a listed place but are neither that place nor one of its ancestors. A
    // place on another drive never matches.
    for (const Case &c : cases) EXPECT_EQ(IsSharedPlaceIn(c.form, list), c.shared) << c.form;
    // A place named twice (by the shell and by the registry) takes one entry.
    int32_t count = list.count;
    // Adding a place already listed, in any case, succeeds without a new entry.
    EXPECT_TRUE(AddSharedPlace(list, "c:\\program files", false));
    // Naming it again with children sets that flag on the existing entry, which is why Gizmo
    // inside Program Files now counts as shared.
    EXPECT_TRUE(AddSharedPlace(list, "C:\\PROGRAM FILES", true));
    EXPECT_EQ(list.count, count);
    EXPECT_TRUE(IsSharedPlaceIn("C:\\Program Files\\Gizmo", list)) << "the second naming's children count";
    // Takes the flag back off the first entry, the Program Files place added first, so the checks
    // below judge as before.
    list.places[0].withChildren = false;
    // A full list refuses the next place and then every folder, as any of them could be the one left out.
    for (int32_t n = 0; list.count < SHARED_PLACE_CAPACITY; n++)
        ASSERT_TRUE(AddSharedPlace(list, ("C:\\x" + std::to_string(n)).c_str(), false));
    // Filled to exactly its capacity, the list still judges normally.
    EXPECT_FALSE(IsSharedPlaceIn("C:\\Documents and Settings\\alice\\Gizmo", list));
    // The add past capacity fails and leaves the count at the capacity.
    EXPECT_FALSE(AddSharedPlace(list, "C:\\y", false)) << "the list never grows beyond its capacity";
    EXPECT_EQ(list.count, SHARED_PLACE_CAPACITY);
    // Once a place has been refused, any folder could be its ancestor, so every folder is then
    // reported shared.
    EXPECT_TRUE(IsSharedPlaceIn("C:\\Documents and Settings\\alice\\Gizmo", list)) << "a full list refuses every folder";
}

// Keys compare without regard to case, with doubled and trailing backslashes folded. A root itself
// and a key directly in the classes are shared but not listed. The listed keys cover each other
// name of the same key: the classes through the machine or a user, the Wow6432Node view, a
// numbered control set, a user under HKEY_USERS. A product's key below any of them is neither
// shared nor listed.
TEST(Places, SharedRegistryKeys) {
    struct Case {
        // The root as the number both functions take; the cases use 0 to 3.
        int32_t root;
        const char *key;
        bool shared;  // no tree removal
        bool listed;  // the created-key cascade stops below it
    } cases[] = {
        {1, "", true, false},
        {1, "\\", true, false},
        {1, "Software", true, true},
        {2, "SYSTEM", true, true},
        {0, "CLSID", true, true},
        {1, "Software\\Microsoft", true, true},
        {1, "software\\microsoft\\", true, true},
        {1, "Software\\\\Microsoft", true, true},
        {2, "Software\\Classes", true, true},
        {2, "Software\\Policies", true, true},
        {2, "Software\\Wow6432Node", true, true},
        {2, "Software\\Microsoft\\Windows", true, true},
        {2, "Software\\Microsoft\\Windows\\CurrentVersion", true, true},
        {1, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true, true},
        {1, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true, true},
        {2, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true, true},
        {2, "System\\CurrentControlSet", true, true},
        {2, "System\\CurrentControlSet\\Services", true, true},
        {2, "System\\CurrentControlSet\\Control", true, true},
        {3, ".DEFAULT", true, false},
        {3, ".DEFAULT\\Software", true, true},
        {3, "S-1-5-21-1\\Software\\Microsoft", true, true},
        // The same keys under their other names: the classes through the machine's and a user's
        // keys, the 32-bit view, a numbered control set, a user of HKEY_USERS.
        {2, "Software\\Classes\\CLSID", true, true},
        {0, "Wow6432Node\\CLSID", true, true},
        {2, "Software\\Wow6432Node\\Classes\\CLSID", true, true},
        {1, "Software\\Classes\\Wow6432Node\\CLSID", true, true},
        {3, ".DEFAULT\\Software\\Classes\\CLSID", true, true},
        {3, "S-1-5-21-1_Classes\\Interface", true, true},
        {2, "Software\\Classes\\KorvelGizmo.Document", true, false},  // directly in the classes
        {2, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", true, true},
        {2, "System\\ControlSet001\\Services", true, true},
        {2, "SYSTEM\\controlset002", true, true},
        {2, "Software\\Microsoft\\Windows NT\\CurrentVersion", true, true},
        {0, "exefile\\shell", true, true},
        {0, "Directory\\shell", true, true},
        {0, "*\\shellex", true, true},
        {1, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", true, true},
        {2, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies", true, true},
        {2, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", true, true},
        // A product's own keys below them still go.
        {2, "Software\\Classes\\CLSID\\{12345678-0000-0000-0000-000000000000}", false, false},
        {0, "KorvelGizmo.Document\\shell", false, false},
        {2, "System\\ControlSet001\\Services\\GizmoService", false, false},
        {1, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\GIZMO.EXE", false, false},
        {1, "Software\\Gizmo", false, false},
        {2, "Software\\Wow6432Node\\Gizmo", false, false},
        {1, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Gizmo", false, false},
        {2, "System\\CurrentControlSet\\Services\\GizmoService", false, false},
        {0, "CLSID\\{12345678-0000-0000-0000-000000000000}", false, false},
        {3, ".DEFAULT\\Software\\Gizmo", false, false},
    };
    for (const Case &c : cases) {
        // Each key is put to both questions, so a key can be shared yet not listed, though no case
        // is listed without being shared.
        EXPECT_EQ(IsSharedRegistryKey(c.root, c.key), c.shared) << c.root << " " << c.key;
        EXPECT_EQ(IsListedSharedRegistryKey(c.root, c.key), c.listed) << c.root << " " << c.key;
    }
}

// The places as the system names them: here the registry's (the host has no shell to ask; Wine's
// shell names the same folders), compared in every spelling.
TEST(Places, SharedFoldersOfThisMachineInEverySpelling) {
    // The Program Files folder as the registry of the machine running the test names it.
    std::string programFiles = logtest::ProgramFilesFolder();
    ASSERT_FALSE(programFiles.empty()) << "no ProgramFilesDir";
    // Longer than "X:\\", so the part after the drive is not empty.
    ASSERT_GT(programFiles.size(), 3u);
    std::string drive = programFiles.substr(0, 1);
    std::string below = programFiles.substr(3);  // "Program Files"
    struct Case {
        std::string path;
        bool shared;
    } cases[] = {
        {programFiles, true},
        {programFiles + "\\", true},
        {programFiles + "\\.", true},
        {programFiles + "\\Gizmo\\..", true},
        {drive + ":/" + below + "/", true},
        {drive + ":\\\\" + below, true},
        {"\\\\?\\" + programFiles, true},
        {"\\\\localhost\\" + drive + "$\\" + below, true},
        {"\\\\SRV\\SHARE\\.", true},
        {"\\\\SRV\\SHARE\\x\\..", true},
        {"\\\\.\\" + programFiles + "\\Gizmo", true},
        {drive + ":\\", true},
        {programFiles + "\\KuGizmo", false},
        {programFiles + "\\KuGizmo\\.", false},
        {"\\\\?\\" + programFiles + "\\KuGizmo", false},
        {"\\\\SRV\\SHARE\\KuGizmo", false},
    };
    // Every spelling of Program Files is shared, and so is its ancestor the drive root. A share
    // root is shared, including a share path folded back onto it by "..", and so is any "\\\\.\\"
    // device path, even with a product folder in it. A product's folder in Program Files is not
    // shared, however it is spelled.
    for (const Case &c : cases) EXPECT_EQ(IsSharedFolder(c.path), c.shared) << c.path;

    // The system's own folders in the list: Windows, system, temporary.
    char folder[MAX_PATH];
    // The call returns the length copied, or 0 on failure.
    ASSERT_GT(GetWindowsDirectoryA(folder, sizeof folder), 0u);
    EXPECT_TRUE(IsSharedFolder(folder)) << folder;
    // TEMP in the Windows folder is shared, while another name there is not.
    EXPECT_TRUE(IsSharedFolder(std::string(folder) + "\\TEMP")) << folder;
    EXPECT_FALSE(IsSharedFolder(std::string(folder) + "\\KuGizmo")) << folder;
    // A machine's administrative share of its Windows folder is its Windows folder.
    std::string system = SystemDirectory();
    // The system folder must begin with the Windows folder's text, so that the rest can follow an
    // ADMIN$ share.
    ASSERT_EQ(system.compare(0, strlen(folder), folder), 0) << system << " is not in " << folder;
    // With "C:\\Windows" and "C:\\Windows\\system32" this checks
    // "\\\\localhost\\ADMIN$\\system32".
    EXPECT_TRUE(IsSharedFolder("\\\\localhost\\ADMIN$" + system.substr(strlen(folder)))) << system;
    // Any server's ADMIN$, in any case and with a trailing backslash, stands for the Windows
    // folder.
    EXPECT_TRUE(IsSharedFolder("\\\\SRV\\admin$\\TEMP\\")) << "the Windows folder's TEMP";
    EXPECT_FALSE(IsSharedFolder("\\\\SRV\\ADMIN$\\KuGizmo"));
    EXPECT_FALSE(IsSharedFolder("\\\\SRV\\ADMINS\\TEMP")) << "another share";
    // The call returns the length without the terminator; a value not below the buffer size means
    // the path did not fit.
    DWORD n = GetTempPathA(sizeof folder, folder);
    ASSERT_TRUE(n > 0 && n < sizeof folder);
    EXPECT_TRUE(IsSharedFolder(folder)) << folder;
    // The temporary path ends in a backslash, so the name is appended without one.
    EXPECT_FALSE(IsSharedFolder(std::string(folder) + "KuGizmo")) << folder;
}

// The parent is the form with its last component cut. A drive root and a share root have none, and
// neither has a text that is not a drive or share path.
TEST(Places, ParentPlaceOfEachForm) {
    struct Case {
        const char *form;
        const char *parent;  // nullptr: a root has none
    } cases[] = {
        {"C:\\Program Files\\Gizmo", "C:\\Program Files"},
        {"C:\\Program Files", "C:\\"},
        {"\\\\srv\\share\\Public\\Gizmo", "\\\\srv\\share\\Public"},
        {"\\\\srv\\share\\Public", "\\\\srv\\share"},
        {"C:\\", nullptr},
        {"\\\\srv\\share", nullptr},
        {"Gizmo", nullptr},
    };
    for (const Case &c : cases) {
        char parent[TEXT_SIZE];
        memset(parent, 0xbd, sizeof parent);
        bool found = ParentPlace(c.form, parent);
        EXPECT_EQ(found, c.parent != nullptr) << c.form << " gave " << (found ? parent : "nothing");
        if (found && c.parent) {
            EXPECT_STREQ(parent, c.parent) << c.form;
        }
    }
}

// The decision over identities, without asking the system: a folder is shared by what it is when
// it is one of the list's, or lies directly in a place listed with its children.
TEST(Places, SharedIdentitiesAndTheProfilesRootsChildren) {
    // Static storage as with the place list, reset by hand.
    static SharedIdentityList list;
    list.count = 0;
    list.overflowed = false;
    // elsewhere differs from windows only in its first value, the volume compared below; root and
    // profiles are on windows' volume.
    const FolderIdentity windows{7, 0, 100}, profiles{7, 0, 200}, root{7, 0, 5}, elsewhere{9, 0, 100};
    ASSERT_TRUE(AddSharedIdentity(list, windows, false));
    ASSERT_TRUE(AddSharedIdentity(list, root, false));
    ASSERT_TRUE(AddSharedIdentity(list, profiles, false));
    // The same identity added again with children sets that on its entry instead of adding one.
    ASSERT_TRUE(AddSharedIdentity(list, profiles, true)) << "the profiles root is also an ancestor";
    EXPECT_EQ(list.count, 3) << "one entry per identity";
    // highIndex differs from windows only in its second value. bob is no entry and is shared only
    // by lying directly in profiles.
    const FolderIdentity product{7, 0, 300}, highIndex{7, 1, 100}, bob{7, 0, 201};
    struct Case {
        const char *context;
        FolderIdentity folder;
        const FolderIdentity *parent;
        bool shared;
    } cases[] = {
        {"the Windows folder, in the root", windows, &root, true},
        {"the Windows folder, parent unknown", windows, nullptr, true},
        {"the root", root, nullptr, true},
        {"a profile folder", bob, &profiles, true},
        {"a product's folder in the Windows folder", product, &windows, false},
        {"a product's folder in the root", product, &root, false},
        {"a folder in a profile", product, &bob, false},
        {"the same index on another volume", elsewhere, &root, false},
        {"the same low index, another high one", highIndex, &root, false},
        {"a folder of unknown parent", product, nullptr, false},
    };
    // A folder is shared when it is an entry itself, or when its known parent is an entry with
    // children; with a null parent only the first test applies.
    for (const Case &c : cases) {
        EXPECT_EQ(IsSharedIdentityIn(c.folder, c.parent, list), c.shared) << c.context;
        // By the indexes alone a shared folder is never missed; the volume tells the rest apart.
        bool sameIndexElsewhere = c.folder.volume == elsewhere.volume;
        // The volume is left out here. elsewhere {9,0,100} matches the windows entry {7,0,100} by
        // its indexes, so that case alone answers true here while answering false above.
        EXPECT_EQ(MayBeSharedIdentityIn(c.folder, c.parent, list), c.shared || sameIndexElsewhere) << c.context;
    }
    // Identities on volume 8 fill the list without matching any case above.
    for (uint32_t n = 0; list.count < SHARED_IDENTITY_CAPACITY; n++)
        ASSERT_TRUE(AddSharedIdentity(list, FolderIdentity{8, 0, n}, false));
    // Filled to exactly the capacity, the list still judges normally.
    EXPECT_FALSE(IsSharedIdentityIn(product, &root, list));
    // The add past capacity fails and leaves the list as it was.
    EXPECT_FALSE(AddSharedIdentity(list, FolderIdentity{9, 9, 9}, false)) << "the list never grows beyond its capacity";
    // Once an identity has been refused, every folder is reported shared.
    EXPECT_TRUE(IsSharedIdentityIn(product, &root, list)) << "a full list refuses every folder";
}

// Folders reached through links (made by the host here; under Wine the links fixture's are tried
// by the Windows tests): each is known by what it is, whatever names it.
TEST_F(PlacesOnDisk, SharedFoldersKnownByWhatTheyAre) {
    const std::string windows = WindowsDirectory();
    const std::string sandbox = kSandbox;
    // Where this system makes no link, the test is skipped rather than failed.
    if (!MakeFolderLink(sandbox + "\\win", windows)) GTEST_SKIP() << "this system makes no link here";
    // windows.substr(0, 3) is the drive's root, e.g. "C:\\".
    ASSERT_TRUE(MakeFolderLink(sandbox + "\\top", windows.substr(0, 3))) << "a link to the drive's root";
    // A link that points at itself leads to no folder whose identity can be read.
    ASSERT_TRUE(MakeFolderLink(sandbox + "\\loop", sandbox + "\\loop")) << "a link to itself";
    MakeFolders(windows + "\\KUPLACES\\");
    MakeFolders(SystemDirectory() + "\\");
    // Called after the links and folders exist, and again each time runState.platform changes
    // below.
    ForgetSharedPlaces();
    struct Case {
        const char *context;
        std::string path;
        bool shared;
    } cases[] = {
        {"a link to the Windows folder", sandbox + "\\win", true},
        {"the system folder through a link on the way", sandbox + "\\win" + SystemDirectory().substr(windows.size()), true},
        {"a link to the drive's root", sandbox + "\\top", true},
        {"the Windows folder below a link to the root", sandbox + "\\top" + windows.substr(2), true},
        {"a link to itself: there, but what it is cannot be read", sandbox + "\\loop", true},
        {"a product's folder in the Windows folder", sandbox + "\\win\\KUPLACES", false},
        {"nothing there: only its text is compared", sandbox + "\\win\\KUNOSUCH", false},
        {"the sandbox", sandbox, false},
    };
    // A link is judged by the folder it reaches. With "C:\\Windows", "\\top" + windows.substr(2)
    // is "<sandbox>\\top\\Windows". A name that is not there is compared only by its text.
    for (const Case &c : cases) EXPECT_EQ(IsSharedFolder(c.path), c.shared) << c.context << ": " << c.path;
    // The Windows 95 family opens no folder: there only the text is compared.
    runState.platform = PLATFORM_OTHER;
    ForgetSharedPlaces();
    EXPECT_TRUE(IsSharedFolder(windows)) << windows;
    // The link's text matches no shared place, and its target is not looked up.
    EXPECT_FALSE(IsSharedFolder(sandbox + "\\win")) << "no identity to compare";
    ForgetSharedPlaces();
    // Removes the links before KUPLACES, which is reached through one of them.
    for (const char *link : {"\\win", "\\top", "\\loop"}) RemoveFolderLink(sandbox + link);
    RemoveTree(windows + "\\KUPLACES");
}
