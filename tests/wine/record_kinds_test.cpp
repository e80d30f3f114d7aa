// Record kinds of the install log through a real run of the program: each case installs a small
// product with one kind of record, runs the silent uninstall and looks at what the record's kind
// promises (a program run, a shortcut removed, an overwritten file kept or counted, a shared
// counter left alone, a system file pre-selected, a device line taken out of SYSTEM.INI). A
// rollback of a self-registering library registers the restored file again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"
#include "machine.h"
#include "product.h"
#include "system_lock.h"

using namespace e2e;

namespace {

constexpr char kTitle[] = "Korvel Record Kinds Installation";
// One case's product: its sandbox, its log, and the system file and counters it made, which go at
// scope end.
struct Kit {
    Sandbox box;
    ProductInstall install{box.Path("APP\\INSTALL.LOG"), kTitle};
    std::string systemFile = SystemDirectory() + "\\KURKINDS.DLL";
    SharedCounters counters;
    std::vector<std::string> counted;

    Kit() {
        RemoveRegTree(HKEY_CURRENT_USER, kSelfRegKey);
        DeleteFileA(systemFile.c_str());
    }
    ~Kit() {
        RemoveRegTree(HKEY_CURRENT_USER, kSelfRegKey);
        DeleteFileA(systemFile.c_str());
    }
    std::string At(const std::string &relative) const { return box.Path(relative); }
    bool Place(const char *built, const std::string &target) const {
        return CopyFileA(WindowsPath(built).c_str(), target.c_str(), FALSE) != 0;
    }
    bool Counted(const std::string &path, DWORD count) {
        counted.push_back(path);
        return counters.Set(path, count);
    }
    std::string Ran() const { return ReadTextFile(At("RAN.TXT")); }
    // The sandbox with the product's folder and its neighbours, the system file, the fixtures'
    // records of calls and the counters the case set.
    MachineScope Scope() const {
        MachineScope scope;
        scope.folders = {SandboxFolder(box)};
        scope.files = {systemFile};
        scope.regKeys = {{HKEY_CURRENT_USER, kSelfRegKey}};
        scope.sharedFiles = counted;
        return scope;
    }
    ExpectedChange LogGone() const { return Gone(FileAt(install.LogPath())); }
    // The log went, and the product's folder with it once nothing is left in it.
    ExpectedChange FolderGone() const { return GoneTree(FolderAt(At("APP"))); }
};

struct KindCase {
    const char *context;
    bool (*install)(Kit &kit);       // makes the product's changes and its records
    void (*check)(const Kit &kit);   // after the silent uninstall
    std::vector<ExpectedChange> (*changes)(const Kit &kit);  // every change of the uninstall
};

const KindCase kKindCases[] = {
    {"Execute Program: runs the command and waits for it",
     [](Kit &kit) {
         kit.install.Line("Execute Program: " + kit.At("RUN.EXE") + " " + kit.At("RAN.TXT") + " program");
         kit.install.Line("Execute Name: Korvel clean-up");
         return kit.Place(KU_RECORD_RUN_FILE, kit.At("RUN.EXE"));
     },
     [](const Kit &kit) { EXPECT_TRUE(ContainsNoCase(kit.Ran(), " program")) << "ran: " << kit.Ran(); },
     [](const Kit &kit) { return std::vector<ExpectedChange>{New(FileAt(kit.At("RAN.TXT"))), kit.FolderGone()}; }},
    {"Execute Path: a program whose path holds a blank runs, not the one named by the part before it",
     [](Kit &kit) {
         kit.install.Execute(kit.At("MY TOOLS\\RUN.EXE") + " " + kit.At("RAN.TXT") + " blank", "");
         return kit.box.MakeDir("MY TOOLS") && kit.Place(KU_RECORD_RUN_FILE, kit.At("MY TOOLS\\RUN.EXE")) &&
                kit.Place(KU_SELFREG_SERVER_FILE, kit.At("MY.EXE"));
     },
     [](const Kit &kit) {
         EXPECT_TRUE(ContainsNoCase(kit.Ran(), " blank")) << "ran: " << kit.Ran();
         EXPECT_EQ(SelfRegCalls(), "") << "the program named by the part before the blank ran";
     },
     [](const Kit &kit) { return std::vector<ExpectedChange>{New(FileAt(kit.At("RAN.TXT"))), kit.FolderGone()}; }},
    {"Shell Link: the shortcut is removed",
     [](Kit &kit) {
         kit.install.Line("Shell Link: " + kit.At("APP\\KORVEL.LNK"));
         return WriteTextFile(kit.At("APP\\KORVEL.LNK"), "link");
     },
     [](const Kit &kit) { EXPECT_FALSE(PathExists(kit.At("APP\\KORVEL.LNK"))); },
     [](const Kit &kit) { return std::vector<ExpectedChange>{Gone(FileAt(kit.At("APP\\KORVEL.LNK"))), kit.FolderGone()}; }},
    {"File Overwrite: without a backup and uncounted, the file is kept and nothing is counted",
     [](Kit &kit) {
         kit.install.Line("File Overwrite: " + kit.At("APP\\OVER.DLL"));
         return WriteTextFile(kit.At("APP\\OVER.DLL"), "over");
     },
     [](const Kit &kit) { EXPECT_EQ(ReadTextFile(kit.At("APP\\OVER.DLL")), "over"); },
     [](const Kit &kit) { return std::vector<ExpectedChange>{kit.LogGone()}; }},
    {"File Overwrite: without a backup but counted, the file's counter is lowered",
     [](Kit &kit) {
         kit.install.Line("File Overwrite: " + kit.At("APP\\OVER.DLL"));
         return WriteTextFile(kit.At("APP\\OVER.DLL"), "over") && kit.Counted(kit.At("APP\\OVER.DLL"), 2);
     },
     [](const Kit &kit) {
         EXPECT_EQ(SharedCounters::Count(kit.At("APP\\OVER.DLL")), 1);
         EXPECT_EQ(ReadTextFile(kit.At("APP\\OVER.DLL")), "over") << "still used by another";
     },
     [](const Kit &kit) {
         return std::vector<ExpectedChange>{ChangedTo(SharedAt(kit.At("APP\\OVER.DLL")), RegDwordHolding(1)),
                                            kit.LogGone()};
     }},
    {"Shared DLL counter ignored: the counter is not lowered",
     [](Kit &kit) {
         kit.install.Line("Shared DLL counter ignored:");
         return kit.install.CopyFile(kit.At("APP\\IGNORED.DLL"), "ignored") && kit.Counted(kit.At("APP\\IGNORED.DLL"), 3);
     },
     [](const Kit &kit) { EXPECT_EQ(SharedCounters::Count(kit.At("APP\\IGNORED.DLL")), 3); },
     [](const Kit &kit) { return std::vector<ExpectedChange>{Gone(FileAt(kit.At("APP\\IGNORED.DLL"))), kit.FolderGone()}; }},
    {"without the marker the same counter is lowered",
     [](Kit &kit) {
         return kit.install.CopyFile(kit.At("APP\\COUNTED.DLL"), "counted") && kit.Counted(kit.At("APP\\COUNTED.DLL"), 3);
     },
     [](const Kit &kit) {
         EXPECT_EQ(SharedCounters::Count(kit.At("APP\\COUNTED.DLL")), 2);
         EXPECT_EQ(ReadTextFile(kit.At("APP\\COUNTED.DLL")), "counted");
     },
     [](const Kit &kit) {
         return std::vector<ExpectedChange>{ChangedTo(SharedAt(kit.At("APP\\COUNTED.DLL")), RegDwordHolding(2)),
                                            kit.LogGone()};
     }},
    {"Non-System File: the system file is pre-selected and removed",
     [](Kit &kit) {
         kit.install.Line("Non-System File:");
         return kit.install.CopyFile(kit.systemFile, "system");
     },
     [](const Kit &kit) { EXPECT_FALSE(PathExists(kit.systemFile)); },
     [](const Kit &kit) { return std::vector<ExpectedChange>{Gone(FileAt(kit.systemFile)), kit.FolderGone()}; }},
    {"without the marker the same system file stays",
     [](Kit &kit) { return kit.install.CopyFile(kit.systemFile, "system"); },
     [](const Kit &kit) { EXPECT_EQ(ReadTextFile(kit.systemFile), "system"); },
     [](const Kit &kit) { return std::vector<ExpectedChange>{kit.FolderGone()}; }},
};

}  // namespace

TEST(RecordKinds, SilentUninstallDoesWhatEachKindSays) {
    for (const KindCase &c : kKindCases) {
        SCOPED_TRACE(c.context);
        Kit kit;
        ASSERT_TRUE(kit.box.MakeDir("APP"));
        ASSERT_TRUE(c.install(kit));
        ASSERT_TRUE(kit.install.Save());
        ASSERT_FALSE(kit.box.AddProgram().empty());
        MachineWatch machine(kit.Scope());
        UninstallRun run;
        ASSERT_TRUE(run.Start(kit.box, "/S " + kit.install.LogPath()));
        ASSERT_TRUE(run.Exits());
        c.check(kit);
        EXPECT_TRUE(machine.OnlyChanged(c.changes(kit)));
    }
}

// The device line of a removed driver file is commented out in the prefix's SYSTEM.INI, which is
// put back as it was afterwards.
TEST(RecordKinds, AddDeviceCommentsOutTheDeviceLine) {
    helpers::SystemLock lock;
    ASSERT_TRUE(lock.Acquire("system.ini")) << "another test keeps SYSTEM.INI";
    std::string systemIni = WindowsDirectory() + "SYSTEM.INI";
    bool hadSystemIni = PathExists(systemIni);
    std::string saved = ReadTextFile(systemIni);
    Kit kit;
    std::string device = kit.At("APP\\KUDEV.386");
    std::string lines = "[boot]\r\nshell=explorer.exe\r\n[386Enh]\r\ndevice=*vpicd\r\ndevice=" + device + "\r\n";
    ASSERT_TRUE(WriteTextFile(systemIni, lines));
    ASSERT_TRUE(kit.box.MakeDir("APP"));
    ASSERT_TRUE(kit.install.CopyFile(device, "driver"));
    kit.install.Line("Add Device: " + device);
    ASSERT_TRUE(kit.install.Save());
    ASSERT_FALSE(kit.box.AddProgram().empty());
    const Listing before = ListMachine(kit.Scope());
    UninstallRun run;
    bool ran = run.Start(kit.box, "/S " + kit.install.LogPath()) && run.Exits();
    const Listing listed = ListMachine(kit.Scope());
    std::string after = ReadTextFile(systemIni);
    SetFileAttributesA(systemIni.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (hadSystemIni) EXPECT_TRUE(WriteTextFile(systemIni, saved)) << "SYSTEM.INI put back";
    else DeleteFileA(systemIni.c_str());
    ASSERT_TRUE(ran);
    EXPECT_EQ(after, "[boot]\r\nshell=explorer.exe\r\n[386Enh]\r\ndevice=*vpicd\r\n;device=" + device + "\r\n");
    EXPECT_FALSE(PathExists(device));
    EXPECT_FALSE(PathExists(WindowsDirectory() + "~QXRV383.TMP")) << "the scratch copy stays";
    EXPECT_TRUE(OnlyChanged(before, listed, {
        Gone(IniEntryAt(systemIni, "386Enh", "device #2")),
        New(IniEntryAt(systemIni, "386Enh", ";device"), device),
        Gone(FileAt(device)),
        kit.FolderGone(),
    }));
}

// An upgrade replaced a self-registering library, keeping the original as a backup: the rollback
// puts the original back and registers it again.
TEST(RecordKinds, RollbackRegistersTheRestoredLibraryAgain) {
    Kit kit;
    std::string library = kit.At("APP\\KUREG.DLL");
    std::string original = ReadTextFile(WindowsPath(KU_SELFREG_LIBRARY_FILE));
    ASSERT_FALSE(original.empty());
    ASSERT_TRUE(kit.box.MakeDir("APP") && kit.box.MakeDir("BACKUP"));
    ASSERT_TRUE(kit.install.CopyFile(library, original));
    kit.install.Line("Self-Register: " + library);
    ASSERT_TRUE(kit.install.Save());
    const std::string firstSection = ReadTextFile(kit.install.LogPath());
    kit.install.Section(kTitle);
    // The upgrade's library: the same code with bytes after its image, so the two copies differ.
    ASSERT_TRUE(kit.install.CopyFile(library, original + "upgrade", kit.At("BACKUP\\KUREG.DLL")));
    kit.install.Line("Self-Register: " + library);
    ASSERT_TRUE(kit.install.Save());
    ASSERT_FALSE(kit.box.AddProgram().empty());
    MachineWatch machine(kit.Scope());
    UninstallRun run;
    ASSERT_TRUE(run.Start(kit.box, "/S /R " + kit.install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(machine.OnlyChanged({
        ChangedTo(FileAt(library), FileHolding(original)),
        Gone(FileAt(kit.At("BACKUP\\KUREG.DLL"))),  // put back over the upgrade's file
        ChangedTo(FileAt(kit.install.LogPath()), FileHolding(firstSection)),
        NewTree(RegKeyAt(HKEY_CURRENT_USER, kSelfRegKey)),
    }));
    std::string calls = SelfRegCalls();
    EXPECT_TRUE(ReadTextFile(library) == original) << "the original is back: " << ReadTextFile(library).size() << " bytes";
    // No unregistration: the upgrade's file is not removed but replaced by its backup.
    EXPECT_FALSE(ContainsNoCase(calls, "library unregister")) << "calls: " << calls;
    size_t first = calls.find("library register");
    EXPECT_NE(first, std::string::npos) << "the restored library is not registered again; calls: " << calls;
    EXPECT_EQ(calls.find("library register", first + 1), std::string::npos) << "registered twice: " << calls;
}
