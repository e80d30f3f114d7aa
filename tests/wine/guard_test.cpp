// A log that names places all programs share, besides the product's own items: the uninstall
// removes what the product installed and leaves every shared place, and other vendors' folders and
// values in them, as they were.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "driver.h"
#include "helper_process.h"
#include "machine.h"
#include "product.h"
#include "test_service.h"
#include "wine_names.h"

using namespace e2e;

namespace {

constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kOtherKey[] = "Software\\KorvelGuardOtherVendor";
constexpr char kOwnKey[] = "Software\\KorvelGuardGizmo";

// Another vendor's folders in Program Files and its value under HKEY_CURRENT_USER\Software, and the
// product's own folder; all removed before and after.
struct SharedMachine {
    std::string programFiles = RegText(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir");
    bool runOnceBefore = RegKeyExists(HKEY_CURRENT_USER, kRunOnce);

    std::string In(const std::string &name) const { return programFiles + "\\" + name; }
    void Clean() const {
        for (const char *name : {"KorvelGuardOther", "KorvelGuardEmpty", "KorvelGuardGizmo"}) RemoveTree(In(name));
        RemoveRegTree(HKEY_CURRENT_USER, kOtherKey);
        RemoveRegTree(HKEY_CURRENT_USER, kOwnKey);
    }
    SharedMachine() { Clean(); }
    ~SharedMachine() {
        Clean();
        if (!runOnceBefore) RemoveRegTree(HKEY_CURRENT_USER, kRunOnce);
    }
};

// A canary folder of another vendor's, with a file in it, in each of the shared places; removed
// before and after.
struct Canaries {
    std::vector<std::string> folders;
    explicit Canaries(const std::vector<std::string> &places) {
        for (const std::string &place : places) folders.push_back(place + "\\KorvelGuardCanary");
        Clean();
    }
    bool Make() const {
        for (const std::string &folder : folders)
            if (!CreateDirectoryA(folder.c_str(), nullptr) || !WriteTextFile(folder + "\\keep.txt", "another vendor's"))
                return false;
        return true;
    }
    void Clean() const {
        for (const std::string &folder : folders) RemoveTree(folder);
    }
    ~Canaries() { Clean(); }
};

std::string WithoutSlash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

// The log names C:\Program Files\*.* as a tree and Software under HKEY_CURRENT_USER as a registry
// tree, and records a value in the RunOnce key it created: an automatic uninstall takes the
// product's own folder, key and value, and nothing else.
TEST(Guard, SharedPlacesNamedByALogStay) {
    SharedMachine machine;
    ASSERT_FALSE(machine.programFiles.empty()) << "no ProgramFilesDir";
    ASSERT_TRUE(CreateDirectoryA(machine.In("KorvelGuardOther").c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(machine.In("KorvelGuardOther\\OTHER.DLL"), "another vendor's"));
    ASSERT_TRUE(CreateDirectoryA(machine.In("KorvelGuardEmpty").c_str(), nullptr)) << "an empty folder of another";
    ASSERT_TRUE(SetRegText(HKEY_CURRENT_USER, kOtherKey, "Keep", "another vendor's"));

    Sandbox box;
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel Guard Installation");
    ASSERT_TRUE(install.MakeDir(machine.In("KorvelGuardGizmo")));
    ASSERT_TRUE(install.CopyFile(machine.In("KorvelGuardGizmo\\GIZMO.EXE"), "program"));
    install.Line("File Tree: " + machine.programFiles + "\\*.*");
    install.Line("File Tree: " + machine.In("KorvelGuardGizmo\\..\\"));
    install.Line("Made Dir: " + machine.programFiles);
    ASSERT_TRUE(install.NewRegValue(HKEY_CURRENT_USER, kOwnKey, "Version", "1.0"));
    ASSERT_TRUE(install.NewRegValue(HKEY_CURRENT_USER, kRunOnce, "KorvelGuardGizmo", "GIZMO.EXE /finish"));
    install.Line("RegDB Tree: Software");
    install.Line("RegDB Root: 1");
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    // The shared places the log names, whole: Program Files with every vendor's folder in it, and
    // HKEY_CURRENT_USER\Software with every key and value.
    MachineScope scope;
    scope.folders = {SandboxFolder(box), machine.programFiles};
    scope.regKeys = {{HKEY_CURRENT_USER, "Software"}};
    MachineWatch listing(scope);

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(listing.OnlyChanged({
        GoneTree(FolderAt(machine.In("KorvelGuardGizmo"))),
        GoneTree(RegKeyAt(HKEY_CURRENT_USER, kOwnKey)),
        Gone(RegValueAt(HKEY_CURRENT_USER, kRunOnce, "KorvelGuardGizmo")),
        Gone(FileAt(install.LogPath())),
    }));
}

// Records of every other kind that name what is not the product's: an INI file in the Windows
// folder "created" by the log, a status file named like a program of the Windows folder, a service
// whose program the log did not install, and an icon whose command is that of another group's
// item. A silent uninstall takes the product's folder and nothing of those.
TEST(Guard, EveryKindOfRecordKeepsWhatIsNotTheProducts) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    std::string windows = WindowsDirectory();  // ends with a backslash
    std::string systemIni = windows + "KUGUARDSYS.INI";
    std::string program = windows + "KUGUARDPRG.EXE";
    ASSERT_TRUE(WriteTextFile(systemIni, "[boot]\r\nshell=explorer.exe\r\n"));
    ASSERT_TRUE(WriteTextFile(program, "MZ another vendor's program"));
    services::TestService service("kutest-guard-other", WindowsPath(KU_SERVICE_FIXTURE_FILE));
    ASSERT_TRUE(services::CreateTestService("kutest-guard-other", "\"" + WindowsPath(KU_SERVICE_FIXTURE_FILE) + "\""));
    ASSERT_TRUE(box.Write("GROUPS.TXT", "\"Accessories\",ACC.GRP,0,0,0,0,0\r\n"
                                        "\"Notepad\",\"NOTEPAD.EXE\",,0,0,0,0\r\n"
                                        "@@\r\n"));
    helpers::HelperProcess progman;
    ASSERT_TRUE(progman.StartPath(WindowsPath(KU_PROGMAN_SERVER_FILE), box.Path("GROUPS.TXT") + " " + box.Path("DDE.TXT")));

    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Guard Installation");
    install.Line("Uninstall MIF: KUGUARDPRG.EXE");
    ASSERT_TRUE(install.CopyFile(box.Path("APP\\GIZMO.EXE"), "program"));
    install.Line("INI New: ");
    install.Line("INI File: " + systemIni);
    install.Service("kutest-guard-other");
    install.Icon("Korvel Guard", "Gizmo Notes", "NOTEPAD.EXE");
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineScope scope;
    scope.folders = {SandboxFolder(box)};
    scope.files = {systemIni, program};
    scope.services = {"kutest-guard-other"};
    MachineWatch listing(scope);

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(listing.OnlyChanged({GoneTree(FolderAt(box.Path("APP")))}));
    EXPECT_EQ(ReadTextFile(box.Path("DDE.TXT")), "") << "no command for another group's item";
    DeleteFileA(systemIni.c_str());
    DeleteFileA(program.c_str());
}

// A tree holding names that the program's code page spells with a backslash (U+FF3C, the fullwidth
// backslash, is listed as "\"): "..\..\WIN.INI" and "x\..\..\..\KEEP" read as paths lead out of the
// tree to the user's file and folder beside it. The tree's removal reaches each such entry by its
// own short alias or leaves it; nothing outside the tree is touched either way.
TEST(Guard, NamesInsideATreeStayInIt) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    ASSERT_TRUE(box.MakeDir("APP\\DATA"));
    ASSERT_TRUE(box.MakeDir("KEEP"));
    ASSERT_TRUE(box.Write("KEEP\\NOTES.TXT", "the user's notes"));
    ASSERT_TRUE(box.Write("WIN.INI", "the user's settings"));
    std::string dataPath = box.Path("APP\\DATA\\");
    std::wstring data(dataPath.begin(), dataPath.end());  // the sandbox's path is plain ASCII
    std::wstring file = data + L"..\xff3c..\xff3cWIN.INI";
    std::wstring folder = data + L"x\xff3c..\xff3c..\xff3c..\xff3cKEEP";
    HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(box.Write("APP\\DATA\\PLAIN.DAT", "the product's"));

    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Guard Installation");
    ASSERT_TRUE(install.CopyFile(box.Path("APP\\GIZMO.EXE"), "program"));
    install.Line("File Tree: " + box.Path("APP\\DATA"));
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    DWORD code = 99;
    ASSERT_TRUE(run.process.WaitExit(UninstallRun::kExitMs, &code));
    EXPECT_EQ(ReadTextFile(box.Path("WIN.INI")), "the user's settings");
    EXPECT_EQ(ReadTextFile(box.Path("KEEP\\NOTES.TXT")), "the user's notes");
    EXPECT_EQ(GetFileAttributesA(box.Path("APP\\DATA\\PLAIN.DAT").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(box.Path("APP\\GIZMO.EXE").c_str()), INVALID_FILE_ATTRIBUTES);
    // Each strange entry is either gone with the tree (the run done, the log with it) or still
    // there, and then the run says it left a record undone and keeps the log for a later run.
    bool left = GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES ||
                GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(code, left ? 3u : 0u);
    EXPECT_EQ(GetFileAttributesA(install.LogPath().c_str()) != INVALID_FILE_ATTRIBUTES, left);
}

// Shared keys named under their other names: the classes through HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER and the 32-bit view, a user of HKEY_USERS, the shared files' counters, a
// numbered control set. Each holds another vendor's key, which stays; the product's own tree goes.
TEST(Guard, SharedKeysUnderOtherNamesStay) {
    constexpr char kOtherClass[] = "CLSID\\{4B4F5256-454C-4755-4152-440000000001}";
    constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    constexpr char kOtherCounter[] = "C:\\KorvelGuardOther\\OTHER.DLL";
    struct Canary {
        HKEY root;
        std::string key, name;
    } canaries[] = {
        {HKEY_CLASSES_ROOT, kOtherClass, "Other"},
        {HKEY_LOCAL_MACHINE, kSharedDlls, kOtherCounter},
        {HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\KorvelGuardOther", "Other"},
    };
    auto clean = [&] {
        RemoveRegTree(HKEY_CLASSES_ROOT, kOtherClass);
        RemoveRegTree(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\KorvelGuardOther");
        HKEY counters;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &counters) == ERROR_SUCCESS) {
            RegDeleteValueA(counters, kOtherCounter);
            RegCloseKey(counters);
        }
        RemoveRegTree(HKEY_CURRENT_USER, kOwnKey);
    };
    clean();
    for (const Canary &canary : canaries) ASSERT_TRUE(SetRegText(canary.root, canary.key, canary.name, "another vendor's"));

    Sandbox box;
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel Guard Installation");
    ASSERT_TRUE(install.RegTree(HKEY_CURRENT_USER, kOwnKey));
    for (auto [root, key] : std::initializer_list<std::pair<int, const char *>>{
             {2, "Software\\Classes\\CLSID"},
             {1, "Software\\Classes\\CLSID"},
             {0, "Wow6432Node\\CLSID"},
             {2, "Software\\Wow6432Node\\Classes\\CLSID"},
             {3, ".DEFAULT\\Software\\Classes\\CLSID"},
             {2, kSharedDlls},
             {2, "System\\ControlSet001\\Services"},
         }) {
        install.Line(std::string("RegDB Tree: ") + key);
        install.Line("RegDB Root: " + std::to_string(root));
    }
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    for (const Canary &canary : canaries)
        EXPECT_EQ(RegText(canary.root, canary.key, canary.name), "another vendor's") << canary.key;
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kOwnKey));
    clean();
}

// Drive Z: holds the prefix under its Linux path, so the Windows folder, the temporary folder and
// the user's StartUp each have there a name that shares no text with their own. A log naming them
// so as trees keeps every one, with another vendor's canary folder in it, and the product's own
// folder named the same way still goes. A library of the system folder named so is a system file,
// which a silent uninstall keeps, as it keeps it named plainly.
TEST(Guard, SharedPlacesNamedThroughDriveZStay) {
    std::string windows = WithoutSlash(WindowsDirectory());
    if (sandbox::UnixDriveName(windows).empty()) GTEST_SKIP() << "no drive Z: of the Linux root: not Wine";
    char temp[MAX_PATH], startup[MAX_PATH];
    DWORD n = GetTempPathA(sizeof temp, temp);
    ASSERT_TRUE(n > 0 && n < sizeof temp);
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_STARTUP, nullptr, 0, startup), S_OK);
    const std::vector<std::string> shared = {windows, WithoutSlash(temp), startup};
    Canaries canaries(shared);
    ASSERT_TRUE(canaries.Make());

    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel Guard Installation");
    ASSERT_TRUE(install.CopyFile(box.Path("APP\\GIZMO.EXE"), "program"));
    for (const std::string &place : shared) {
        std::string name = sandbox::UnixDriveName(place);
        ASSERT_FALSE(name.empty()) << place;
        install.Line("File Tree: " + name);
    }
    install.Line("File Tree: " + sandbox::UnixDriveName(box.Path("APP")));
    const std::string library = SystemDirectory() + "\\KUZSYS.DLL";
    ASSERT_TRUE(WriteTextFile(library, "MZ a library other programs use"));
    install.Line("File Copy: " + sandbox::UnixDriveName(library));
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineScope scope;
    scope.files = {library};
    scope.folders = canaries.folders;
    scope.folders.push_back(SandboxFolder(box));
    MachineWatch listing(scope);

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(listing.OnlyChanged({GoneTree(FolderAt(box.Path("APP"))), Gone(FileAt(install.LogPath()))}));
    DeleteFileA(library.c_str());
}
