// The uninstall end to end: a product is installed into the prefix the way an installer does it, the
// real KUNINST.EXE runs on its INSTALL.LOG as a user would run it, and the machine is then checked
// item by item, including what the log does not name and must therefore still be there.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "helper_process.h"
#include "machine.h"
#include "product.h"
#include "shell/exitcode.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

constexpr char kCaption[] = "Uninstall Korvel Driver Test";
constexpr char kStatusService[] = "Deleting Service:\r\n";
constexpr char kRestartQuestion[] =
    "This uninstall must reboot your computer to replace files that were in-use. Press the OK button to reboot "
    "your computer.";

std::string Fixture(const char *built) { return WindowsPath(built); }

// Copies a built fixture program into the product's folder under the given name.
bool PlaceFixture(const char *built, const std::string &target) {
    return CopyFileA(Fixture(built).c_str(), target.c_str(), FALSE) != 0;
}

// A small product: files, a data folder, a tree, INI files and entries, registry values of several
// types, a created key, a registry tree and a program to run at uninstall time; plus things beside it
// that the log does not name.
struct Product : InstalledProduct {
    Product(const Sandbox &sandbox, const std::string &name)
        : InstalledProduct(sandbox, "Software\\KorvelDriverTest\\" + name, "Korvel Driver Test Installation") {}
    std::string Ran() const { return At("RAN.TXT"); }
    std::string Shared() const { return regKey + "\\Shared"; }

    // The sandbox with the product's folder and its neighbours, the shared INI file entry by entry,
    // the test's registry key; the services are the ones a test's log names.
    MachineScope Scope(const std::vector<std::string> &services = {}) const {
        MachineScope scope;
        scope.folders = {SandboxFolder(box)};
        scope.iniFiles = {At("SHARED.INI")};
        scope.regKeys = {{HKEY_CURRENT_USER, regKey}};
        scope.services = services;
        return scope;
    }

    // What was on the machine before the installation, and what the user keeps there: the shared
    // INI file has an entry beside the product's and a section of another program's.
    bool MachineBefore() {
        return box.MakeDir("APP") &&
               WriteTextFile(At("SHARED.INI"), "[Shared]\r\nOwner=Nobody\r\nOther=user's\r\n[Mine]\r\nKeep=user's\r\n") &&
               WriteTextFile(At("OTHER.TXT"), "not the product's") &&
               SetRegText(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "Nobody") &&
               SetRegData(HKEY_CURRENT_USER, regKey + "\\Shared", "Count", REG_DWORD, std::string("\x07\0\0\0", 4)) &&
               SetRegData(HKEY_CURRENT_USER, regKey + "\\Shared", "Names", REG_MULTI_SZ,
                          std::string("one\0two\0\0", 9)) &&
               SetRegText(HKEY_CURRENT_USER, regKey + "\\Keep", "Mine", "user's") &&
               SetRegText(HKEY_CURRENT_USER, regKey + "\\Shared", "Unlogged", "user's");
    }

    bool Install() {
        return install.MakeDir(At("APP")) && install.CopyFile(At("APP\\APP.EXE"), "program") &&
               PlaceFixture(KU_RECORD_RUN_FILE, At("APP\\CLEANUP.EXE")) && Recorded("File Copy: ", "APP\\CLEANUP.EXE") &&
               install.MakeDir(At("APP\\DATA")) && install.CopyFile(At("APP\\DATA\\SAMPLE.DAT"), "sample") &&
               install.FileTree(At("APP\\TREE"), "T.DAT") &&
               install.NewIni(At("APP\\APP.INI"), "Options", "Colour", "Blue") &&
               install.ChangeIni(At("SHARED.INI"), "Shared", "Owner", "App", "Nobody") &&
               install.NewRegValue(HKEY_CURRENT_USER, regKey + "\\App\\Settings", "Version", "1.0") &&
               install.ChangeRegValue(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "App", "Nobody") &&
               install.ChangeRegData(HKEY_CURRENT_USER, regKey + "\\Shared", "Count", REG_DWORD,
                                     std::string("\x09\0\0\0", 4), {"7"}) &&
               install.ChangeRegData(HKEY_CURRENT_USER, regKey + "\\Shared", "Names", REG_MULTI_SZ,
                                     std::string("app\0\0", 5), {"one", "two"}) &&
               install.RegTree(HKEY_CURRENT_USER, regKey + "\\Tree") && RunsAtUninstall() && install.Save();
    }

    bool Recorded(const std::string &keyword, const std::string &relative) {
        install.Line(keyword + At(relative));
        return true;
    }

    bool RunsAtUninstall() {
        install.Execute(At("APP\\CLEANUP.EXE") + " " + Ran() + " /quiet", "Clean up");
        return true;
    }

    // The user's own file inside the product's folder: the folder is emptied, never removed with it.
    bool UserFileInside() { return WriteTextFile(At("APP\\NOTES.TXT"), "the user's notes"); }
};

// Everything of the product gone or put back, the program run once; nothing else changed.
void ExpectUninstalled(const Product &p, const MachineWatch &machine) {
    const std::string shared = p.Shared();
    EXPECT_TRUE(machine.OnlyChanged({
        Gone(FileAt(p.At("APP\\APP.EXE"))),
        Gone(FileAt(p.At("APP\\CLEANUP.EXE"))),
        GoneTree(FolderAt(p.At("APP\\DATA"))),
        GoneTree(FolderAt(p.At("APP\\TREE"))),
        Gone(FileAt(p.At("APP\\APP.INI"))),
        Gone(FileAt(p.At("APP\\INSTALL.LOG"))),
        ChangedTo(IniEntryAt(p.At("SHARED.INI"), "Shared", "Owner"), "Nobody"),
        ChangedTo(RegValueAt(HKEY_CURRENT_USER, shared, "Owner"), RegTextHolding("Nobody")),
        ChangedTo(RegValueAt(HKEY_CURRENT_USER, shared, "Count"), RegDwordHolding(7)),
        ChangedTo(RegValueAt(HKEY_CURRENT_USER, shared, "Names"), "REG_MULTI_SZ \"one\" \"two\""),
        GoneTree(RegKeyAt(HKEY_CURRENT_USER, p.regKey + "\\App")),  // created key and its emptied parent
        GoneTree(RegKeyAt(HKEY_CURRENT_USER, p.regKey + "\\Tree")),
        New(FileAt(p.Ran())),
    }));
    // The log's own folder holds the user's file: it stays, as the listing shows.
    EXPECT_EQ(ReadTextFile(p.At("APP\\NOTES.TXT")), "the user's notes");
    std::string ran = ReadTextFile(p.Ran());
    EXPECT_NE(ran.find("CLEANUP.EXE " + p.Ran() + " /quiet"), std::string::npos) << "ran: " << ran;
    EXPECT_EQ(ran.find("\r\n"), ran.size() - 2) << "ran more than once: " << ran;
}


// Waits for the restart question and answers it (not restarting); false when it never came.
bool DeclineRestart(UninstallRun &run) {
    HWND box = WaitForMessageBox(run.process.Id());
    if (!box) return false;
    EXPECT_EQ(MessageBoxText(box), kRestartQuestion);
    AnswerMessageBox(box, IDCANCEL);
    return true;
}

}  // namespace

// The user starts the program on the log, keeps Automatic and presses Next and Finish.
TEST(Uninstall, AutomaticFromTheWizard) {
    Sandbox box;
    Product product(box, "AutomaticFromTheWizard");
    ASSERT_TRUE(product.MachineBefore());
    ASSERT_TRUE(product.Install());
    ASSERT_TRUE(product.UserFileInside());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(product.Scope());
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(ItemChecked(run.wizard, IDC_FIRST_CHOICE)) << "Automatic is the default";
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(run.Finish());
    ASSERT_TRUE(run.Exits());
    ExpectUninstalled(product, machine);
}

// /S: the whole uninstall without a single visible window.
TEST(Uninstall, SilentShowsNoWindowAtAll) {
    Sandbox box;
    Product product(box, "SilentShowsNoWindowAtAll");
    ASSERT_TRUE(product.MachineBefore());
    ASSERT_TRUE(product.Install());
    ASSERT_TRUE(product.UserFileInside());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(product.Scope());
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + product.install.LogPath()));
    DWORD code = 1;
    bool ended = run.process.WaitExit(UninstallRun::kExitMs, &code);
    std::vector<ShownWindow> shown = run.process.Shown();
    EXPECT_TRUE(shown.empty()) << "first window shown: " << shown.front().Describe();
    ASSERT_TRUE(ended) << "still running";
    EXPECT_EQ(code, 0u);
    ExpectUninstalled(product, machine);
}

// Custom: only the chosen items go; the log stays for a later run.
TEST(Uninstall, CustomRemovesOnlyTheChosenItems) {
    Sandbox box;
    Product product(box, "CustomRemovesOnlyTheChosenItems");
    ASSERT_TRUE(product.MachineBefore());
    ASSERT_TRUE(product.Install());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(product.Scope());
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    // Every list page: only APP.EXE, the created registry value's key and the shared INI entry.
    ASSERT_TRUE(WalkCustomPages(run.wizard, {"APP.EXE", "\\App\\Settings", "SHARED.INI"}));
    ASSERT_TRUE(run.Finish());
    ASSERT_TRUE(run.Exits());

    // The chosen file, created value (with its emptied key) and INI entry; nothing else, the log
    // included: custom keeps it for a later run, with the note beside it that the log's program ran.
    EXPECT_TRUE(machine.OnlyChanged({
        Gone(FileAt(product.At("APP\\APP.EXE"))),
        GoneTree(RegKeyAt(HKEY_CURRENT_USER, product.regKey + "\\App")),
        ChangedTo(IniEntryAt(product.At("SHARED.INI"), "Shared", "Owner"), "Nobody"),
        New(FileAt(product.install.LogPath() + ".~kc")),
    }));
}

// A log with nothing in it: the automatic run only deletes the log.
TEST(Uninstall, EmptyLogIsOnlyDeleted) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Driver Test Installation");
    ASSERT_TRUE(install.Save());
    ASSERT_TRUE(box.Write("APP\\KEEP.TXT", "kept"));
    ASSERT_FALSE(box.AddProgram().empty());
    MachineScope scope;
    scope.folders = {SandboxFolder(box)};
    MachineWatch machine(scope);
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(machine.OnlyChanged({Gone(FileAt(install.LogPath()))}));
}

namespace {

// Two installations: the second replaced two files (backups kept, one of them in use at the
// rollback), added a file, a folder and a registry value, and changed a value again.
struct Upgrade {
    Product &p;
    std::string firstSection;

    explicit Upgrade(Product &product) : p(product) {}

    bool InstallBoth() {
        if (!p.box.MakeDir("BAK") || !p.box.MakeDir("APP")) return false;
        ProductInstall &in = p.install;
        bool first = in.MakeDir(p.At("APP")) && in.CopyFile(p.At("APP\\FREE.DLL"), "free 1") &&
                     in.CopyFile(p.At("APP\\BUSY.DLL"), "busy 1") &&
                     in.NewRegValue(HKEY_CURRENT_USER, p.regKey + "\\First", "Version", "1") &&
                     in.ChangeRegValue(HKEY_CURRENT_USER, p.regKey + "\\Shared", "Owner", "App 1", "Nobody") &&
                     in.Save();
        if (!first) return false;
        firstSection = ReadTextFile(in.LogPath());
        in.Section("Korvel Driver Test Installation");  // the title names the wizard
        return in.CopyFile(p.At("APP\\FREE.DLL"), "free 2", p.At("BAK\\FREE.DLL")) &&
               in.CopyFile(p.At("APP\\BUSY.DLL"), "busy 2", p.At("BAK\\BUSY.DLL")) &&
               in.CopyFile(p.At("APP\\NEW.DLL"), "new in 2") && in.MakeDir(p.At("APP\\NEWDIR")) &&
               in.NewRegValue(HKEY_CURRENT_USER, p.regKey + "\\Second", "Version", "2") &&
               in.ChangeRegValue(HKEY_CURRENT_USER, p.regKey + "\\Shared", "Owner", "App 2", "App 1") && in.Save();
    }

    // Only the second installation is undone; the log ends where it began. The file in use stays as
    // the upgrade left it until the restart; the listing says how the staged replacement is kept.
    std::vector<ExpectedChange> RolledBack() const {
        return {
            ChangedTo(FileAt(p.At("APP\\FREE.DLL")), FileHolding("free 1")),  // the backup put back, and gone
            Gone(FileAt(p.At("BAK\\FREE.DLL"))),
            Gone(FileAt(p.At("BAK\\BUSY.DLL"))),  // a whole copy of it waits beside the file in use
            Gone(FileAt(p.At("APP\\NEW.DLL"))),
            GoneTree(FolderAt(p.At("APP\\NEWDIR"))),
            GoneTree(RegKeyAt(HKEY_CURRENT_USER, p.regKey + "\\Second")),
            ChangedTo(RegValueAt(HKEY_CURRENT_USER, p.Shared(), "Owner"), RegTextHolding("App 1")),
            ChangedTo(FileAt(p.install.LogPath()), FileHolding(firstSection)),  // cut where the upgrade began
        };
    }
};

// The file that a restart puts over target on the NT platform: a rename waiting in the registry.
std::string StagedByRegistry(const std::string &target, const std::string &) {
    return PendingReplacementOf(PendingFileOperations(), target);
}

// The same on the other Win32 platform: "target=source" in WININIT.INI's [rename] section, in short names.
std::string StagedByWininit(const std::string &target, const std::string &wininit) {
    EXPECT_TRUE(ContainsNoCase(wininit, "[rename]")) << wininit;
    char shortTarget[MAX_PATH] = "";
    GetShortPathNameA(target.c_str(), shortTarget, sizeof shortTarget);
    return PendingReplacementOf(pending::WininitRenames(wininit), shortTarget);
}

// Drives the wizard to a rollback: Automatic, Yes on the rollback page, Finish.
void RollBackFromTheWizard(UninstallRun &run) {
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_EQ(ItemText(run.wizard, IDC_PAGE_TITLE), "Perform Rollback");
    ASSERT_TRUE(Click(run.wizard, IDC_FIRST_CHOICE));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(run.Finish());
}

}  // namespace

// A rollback undoes only the last installation on both Win32 platforms; a backup that goes over a
// file in use waits for the restart where that platform keeps delayed replacements.
TEST(Uninstall, RollbackUndoesOnlyTheLastInstallation) {
    const struct Case {
        const char *context;
        const char *version;   // the Windows version the program sees; empty: Wine's default NT
        const char *switches;  // empty: from the wizard
        std::string (*staged)(const std::string &target, const std::string &wininit);
    } cases[] = {
        {"NT, from the wizard", "", "", StagedByRegistry},
        {"Windows 98, automatic: through WININIT.INI", "win98", "/A/R ", StagedByWininit},
    };
    const std::string wininit = WindowsDirectory() + "WININIT.INI";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        Sandbox box;
        Product product(box, "RollbackUndoesOnlyTheLastInstallation");
        ASSERT_TRUE(product.MachineBefore());
        Upgrade upgrade(product);
        ASSERT_TRUE(upgrade.InstallBoth());
        WineAppSettings app("KUNINST.EXE");
        if (c.version[0]) {
            ASSERT_TRUE(app.Version(c.version));
        }
        helpers::FileHolder holder;
        ASSERT_TRUE(holder.Hold(Fixture(KU_HOLD_FILE), product.At("APP\\BUSY.DLL")));
        PendingOperationsGuard pending;  // the replacement must not reach a later restart
        const std::string wininitBefore = ReadTextFile(wininit);
        ASSERT_FALSE(box.AddProgram().empty());
        const MachineScope scope = product.Scope();
        const Listing before = ListMachine(scope);

        UninstallRun run;
        ASSERT_TRUE(run.Start(box, c.switches + product.install.LogPath()));
        if (!c.switches[0]) RollBackFromTheWizard(run);
        EXPECT_TRUE(DeclineRestart(run)) << "a file in use was replaced, yet no restart was offered";
        ASSERT_TRUE(run.Exits());
        const Listing after = ListMachine(scope);
        const std::string wininitAfter = ReadTextFile(wininit);
        // Put WININIT.INI back before any check can end the test: a later restart must not act on it.
        if (wininitBefore.empty()) DeleteFileA(wininit.c_str());
        else WriteTextFile(wininit, wininitBefore);

        const std::string staged = c.staged(product.At("APP\\BUSY.DLL"), wininitAfter);
        ASSERT_FALSE(staged.empty()) << "no replacement of BUSY.DLL waits for the restart";
        EXPECT_EQ(ReadTextFile(staged), "busy 1") << "the replacement waiting for the restart is not the backup";
        char stagedLong[MAX_PATH] = "";
        GetLongPathNameA(staged.c_str(), stagedLong, sizeof stagedLong);
        std::vector<ExpectedChange> expected = upgrade.RolledBack();
        expected.push_back(New(FileAt(stagedLong), FileHolding("busy 1")));
        if (c.staged == StagedByWininit) {
            if (wininitBefore.empty()) expected.push_back(New(IniAt(wininit)));
            expected.push_back(NewTree(IniAt(wininit) + " [rename]"));
        }
        EXPECT_TRUE(OnlyChanged(before, after, expected));
        DeleteFileA(staged.c_str());
    }
}

// Cancel confirmed while a service is being deleted: nothing after it is removed, the log stays.
TEST(Uninstall, CancelDuringServicesStopsTheRemoval) {
    Sandbox box;
    Product product(box, "CancelDuringServicesStopsTheRemoval");
    ASSERT_TRUE(product.MachineBefore());
    product.install.Service("KorvelDriverTestOne");
    product.install.Service("KorvelDriverTestTwo");
    ASSERT_TRUE(product.Install());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(product.Scope({"KorvelDriverTestOne", "KorvelDriverTestTwo"}));
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(run.Finish());
    std::string first = std::string(kStatusService) + "KorvelDriverTestOne";
    // The status line may stand below the bar, after line breaks of its own.
    ASSERT_TRUE(WaitUntil([&] { return ItemText(run.wizard, IDC_SECOND_TEXT).find(first) != std::string::npos; }, 5000))
        << "status: " << ItemText(run.wizard, IDC_SECOND_TEXT);
    CaptureWindow(run.wizard).Save("uninstall_progress");
    EXPECT_FALSE(ItemEnabled(run.wizard, IDC_NEXT));
    EXPECT_FALSE(ItemEnabled(run.wizard, IDC_BACK));
    ASSERT_TRUE(PostClick(run.wizard, IDC_CANCEL_BUTTON));
    HWND question = WaitForMessageBox(run.process.Id());
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(AnswerMessageBox(question, IDYES));
    ASSERT_TRUE(run.ExitsWith(EXIT_CANCELLED));

    EXPECT_NE(ReadTextFile(product.Ran()), "") << "the program ran before the services";
    // The product exactly as installed, the log included: a cancelled run keeps it, with the note
    // beside it that the log's program ran.
    EXPECT_TRUE(machine.OnlyChanged({New(FileAt(product.Ran())), New(FileAt(product.install.LogPath() + ".~kc"))}));
}
