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

    // What was on the machine before the installation, and what the user keeps there.
    bool MachineBefore() {
        return box.MakeDir("APP") && WriteTextFile(At("SHARED.INI"), "[Shared]\r\nOwner=Nobody\r\n") &&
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

// Everything of the product gone or put back; everything else still there.
void ExpectUninstalled(const Product &p) {
    for (const char *gone : {"APP\\APP.EXE", "APP\\CLEANUP.EXE", "APP\\DATA\\SAMPLE.DAT", "APP\\DATA", "APP\\TREE",
                             "APP\\APP.INI", "APP\\INSTALL.LOG"})
        EXPECT_FALSE(PathExists(p.At(gone))) << gone << " is still there";
    EXPECT_TRUE(PathExists(p.At("APP"))) << "the log's own folder holds the user's file: it stays";
    EXPECT_EQ(ReadTextFile(p.At("APP\\NOTES.TXT")), "the user's notes");
    EXPECT_EQ(ReadTextFile(p.At("OTHER.TXT")), "not the product's");
    EXPECT_EQ(IniText(p.At("SHARED.INI"), "Shared", "Owner"), "Nobody");

    const std::string shared = p.regKey + "\\Shared";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, shared, "Owner"), "Nobody");
    DWORD type = REG_NONE;
    EXPECT_EQ(RegData(HKEY_CURRENT_USER, shared, "Count", &type), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(RegData(HKEY_CURRENT_USER, shared, "Names", &type), std::string("one\0two\0\0", 9));
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, shared, "Unlogged"), "user's");
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, p.regKey + "\\App")) << "created key and its emptied parent";
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, p.regKey + "\\Tree")) << "the tree with its subkeys";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, p.regKey + "\\Keep", "Mine"), "user's");

    std::string ran = ReadTextFile(p.Ran());
    EXPECT_NE(ran.find("CLEANUP.EXE " + p.Ran() + " /quiet"), std::string::npos) << "ran: " << ran;
    EXPECT_EQ(ran.find("\r\n"), ran.size() - 2) << "ran more than once: " << ran;
}

// The product exactly as installed (the program did not run, nothing was removed).
void ExpectInstalled(const Product &p) {
    for (const char *there : {"APP\\APP.EXE", "APP\\DATA\\SAMPLE.DAT", "APP\\TREE\\T.DAT", "APP\\APP.INI"})
        EXPECT_TRUE(PathExists(p.At(there))) << there << " is gone";
    EXPECT_EQ(IniText(p.At("SHARED.INI"), "Shared", "Owner"), "App");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, p.regKey + "\\Shared", "Owner"), "App");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, p.regKey + "\\App\\Settings", "Version"), "1.0");
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, p.regKey + "\\Tree\\Deeper\\Deepest"));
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
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(ItemChecked(run.wizard, IDC_FIRST_CHOICE)) << "Automatic is the default";
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(run.Finish());
    ASSERT_TRUE(run.Exits());
    ExpectUninstalled(product);
}

// /S: the whole uninstall without a single visible window.
TEST(Uninstall, SilentShowsNoWindowAtAll) {
    Sandbox box;
    Product product(box, "SilentShowsNoWindowAtAll");
    ASSERT_TRUE(product.MachineBefore());
    ASSERT_TRUE(product.Install());
    ASSERT_TRUE(product.UserFileInside());
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + product.install.LogPath()));
    std::vector<std::string> shown;
    DWORD code = 1;
    while (!run.process.WaitExit(20, &code)) {
        for (HWND window : TopLevelWindows(run.process.Id()))
            if (IsShown(window)) shown.push_back(ClassOf(window) + " \"" + WindowText(window) + "\"");
        ASSERT_LT(shown.size(), 50u) << "windows keep showing";
    }
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(shown.empty()) << "first window shown: " << shown.front();
    ExpectUninstalled(product);
}

// Custom: only the chosen items go; the log stays for a later run.
TEST(Uninstall, CustomRemovesOnlyTheChosenItems) {
    Sandbox box;
    Product product(box, "CustomRemovesOnlyTheChosenItems");
    ASSERT_TRUE(product.MachineBefore());
    ASSERT_TRUE(product.Install());
    std::string log = ReadTextFile(product.install.LogPath());
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    // Every list page: only APP.EXE, the created registry value's key and the shared INI entry.
    ASSERT_TRUE(WalkCustomPages(run.wizard, {"APP.EXE", "\\App\\Settings", "SHARED.INI"}));
    ASSERT_TRUE(run.Finish());
    ASSERT_TRUE(run.Exits());

    EXPECT_FALSE(PathExists(product.At("APP\\APP.EXE")));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, product.regKey + "\\App")) << "chosen created value";
    EXPECT_EQ(IniText(product.At("SHARED.INI"), "Shared", "Owner"), "Nobody") << "chosen INI entry";
    for (const char *there : {"APP\\CLEANUP.EXE", "APP\\DATA\\SAMPLE.DAT", "APP\\TREE\\T.DAT", "APP\\APP.INI"})
        EXPECT_TRUE(PathExists(product.At(there))) << there << " was not chosen";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, product.regKey + "\\Shared", "Owner"), "App") << "not chosen";
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, product.regKey + "\\Tree\\Deeper")) << "not chosen";
    EXPECT_FALSE(PathExists(product.Ran())) << "the program was not chosen";
    EXPECT_EQ(ReadTextFile(product.install.LogPath()), log) << "custom keeps the log";
}

// A log with nothing in it: the automatic run only deletes the log.
TEST(Uninstall, EmptyLogIsOnlyDeleted) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Driver Test Installation");
    ASSERT_TRUE(install.Save());
    ASSERT_TRUE(box.Write("APP\\KEEP.TXT", "kept"));
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_FALSE(PathExists(install.LogPath()));
    EXPECT_EQ(ReadTextFile(box.Path("APP\\KEEP.TXT")), "kept");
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

    // Only the second installation is undone; the log ends where it began.
    void ExpectRolledBack() const {
        EXPECT_EQ(ReadTextFile(p.At("APP\\FREE.DLL")), "free 1") << "backup put back over the free file";
        EXPECT_FALSE(PathExists(p.At("APP\\NEW.DLL")));
        EXPECT_FALSE(PathExists(p.At("APP\\NEWDIR")));
        EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, p.regKey + "\\Second"));
        EXPECT_EQ(RegText(HKEY_CURRENT_USER, p.regKey + "\\First", "Version"), "1") << "first installation stays";
        EXPECT_EQ(RegText(HKEY_CURRENT_USER, p.regKey + "\\Shared", "Owner"), "App 1") << "the value before the upgrade";
        EXPECT_EQ(ReadTextFile(p.install.LogPath()), firstSection) << "the log is cut where the upgrade began";
    }
};

}  // namespace

// Rollback from the wizard: Automatic, Yes on the rollback page, Finish.
TEST(Uninstall, RollbackUndoesOnlyTheLastInstallation) {
    Sandbox box;
    Product product(box, "RollbackUndoesOnlyTheLastInstallation");
    ASSERT_TRUE(product.MachineBefore());
    Upgrade upgrade(product);
    ASSERT_TRUE(upgrade.InstallBoth());
    helpers::FileHolder holder;
    ASSERT_TRUE(holder.Hold(Fixture(KU_HOLD_FILE), product.At("APP\\BUSY.DLL")));
    PendingOperationsGuard pending;  // the replacement must not reach a later restart

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_EQ(ItemText(run.wizard, IDC_PAGE_TITLE), "Perform Rollback");
    ASSERT_TRUE(Click(run.wizard, IDC_FIRST_CHOICE));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(run.Finish());
    ASSERT_TRUE(DeclineRestart(run)) << "a file in use was replaced, yet no restart was offered";
    ASSERT_TRUE(run.Exits());

    upgrade.ExpectRolledBack();
    // The file in use stays until the restart, which puts a whole copy of the backup over it.
    EXPECT_TRUE(PathExists(product.At("APP\\BUSY.DLL")));
    std::string staged = PendingReplacementOf(PendingFileOperations(), product.At("APP\\BUSY.DLL"));
    ASSERT_FALSE(staged.empty()) << "no replacement of BUSY.DLL waits for the restart";
    EXPECT_EQ(ReadTextFile(staged), "busy 1") << "the replacement waiting for the restart is not the backup";
}

// The other Win32 platform: the replacement goes into WININIT.INI's [rename] section.
TEST(Uninstall, RollbackOnWindows98SchedulesThroughWininit) {
    Sandbox box;
    Product product(box, "RollbackOnWindows98SchedulesThroughWininit");
    ASSERT_TRUE(product.MachineBefore());
    Upgrade upgrade(product);
    ASSERT_TRUE(upgrade.InstallBoth());
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    std::string wininit = std::string(windows) + "\\WININIT.INI";
    std::string wininitBefore = ReadTextFile(wininit);
    WineAppSettings app("KUNINST.EXE");
    ASSERT_TRUE(app.Version("win98"));
    helpers::FileHolder holder;
    ASSERT_TRUE(holder.Hold(Fixture(KU_HOLD_FILE), product.At("APP\\BUSY.DLL")));

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/A/R " + product.install.LogPath()));
    EXPECT_TRUE(DeclineRestart(run)) << "a file in use was replaced, yet no restart was offered";
    ASSERT_TRUE(run.Exits());
    std::string after = ReadTextFile(wininit);
    // Put WININIT.INI back before any check can end the test: a later restart must not act on it.
    if (wininitBefore.empty()) DeleteFileA(wininit.c_str());
    else WriteTextFile(wininit, wininitBefore);

    upgrade.ExpectRolledBack();
    EXPECT_TRUE(ContainsNoCase(after, "[rename]")) << after;
    // "target=source" in short names: the restart puts a whole copy of the backup over the file in use.
    char busy[MAX_PATH] = "";
    GetShortPathNameA(product.At("APP\\BUSY.DLL").c_str(), busy, sizeof busy);
    std::string source = PendingReplacementOf(pending::WininitRenames(after), busy);
    ASSERT_FALSE(source.empty()) << after;
    EXPECT_EQ(ReadTextFile(source), "busy 1") << "the replacement waiting in WININIT.INI is not the backup";
    DeleteFileA(source.c_str());
}

// Cancel confirmed while a service is being deleted: nothing after it is removed, the log stays.
TEST(Uninstall, CancelDuringServicesStopsTheRemoval) {
    Sandbox box;
    Product product(box, "CancelDuringServicesStopsTheRemoval");
    ASSERT_TRUE(product.MachineBefore());
    product.install.Service("KorvelDriverTestOne");
    product.install.Service("KorvelDriverTestTwo");
    ASSERT_TRUE(product.Install());
    std::string log = ReadTextFile(product.install.LogPath());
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
    ExpectInstalled(product);
    EXPECT_EQ(ReadTextFile(product.install.LogPath()), log) << "a cancelled run keeps the log";
}
