// How a run ends, as the script that started it sees it: an exit code of its own for done, refused,
// cancelled and incomplete; a silent run that cannot use its log shows nothing and waits for nobody;
// a log path is never taken under another folder than the one the program was started in, nor cut.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"
#include "machine.h"
#include "product.h"
#include "shell/exitcode.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

constexpr char kTitle[] = "Korvel Outcome Installation";
constexpr char kCaption[] = "Uninstall Korvel Outcome";

// The sandbox with the product's folder and its neighbours, and files outside it.
MachineScope SandboxScope(const Sandbox &box, const std::vector<std::string> &files = {}) {
    MachineScope scope;
    scope.folders = {SandboxFolder(box)};
    scope.files = files;
    return scope;
}

// The product: one file before the log's end; with a NUL line, a second file after it that the
// reader never reaches.
struct OutcomeProduct {
    const Sandbox &box;
    ProductInstall install;
    explicit OutcomeProduct(const Sandbox &sandbox) : box(sandbox), install(sandbox.Path("APP\\INSTALL.LOG"), kTitle) {}
    std::string A() const { return box.Path("APP\\A.DLL"); }
    std::string B() const { return box.Path("APP\\B.DLL"); }
    bool Install(bool nulLine) {
        if (!box.MakeDir("APP") || !install.CopyFile(A(), "a")) return false;
        if (nulLine) install.Line(std::string(1, '\0') + "damaged");
        return install.CopyFile(B(), "b") && install.Save();
    }
};

}  // namespace

// Each way a run can end has its exit code, and a silent run shows no window on any of them: a log
// that cannot be used is not reported in a box that nobody would answer.
TEST(Outcome, EachEndHasItsExitCode) {
    const struct Case {
        const char *context;
        const char *switches;
        const char *log;  // relative to the sandbox; the product's log when empty
        bool nulLine;     // the log is read only in part
        bool cancel;      // Cancel in the wizard, confirmed
        DWORD code;
        bool productGone, bGone, logGone;
    } cases[] = {
        {"done", "/S", "", false, false, EXIT_DONE, true, true, true},
        {"missing log, silent", "/S", "APP\\MISSING.LOG", false, false, EXIT_REFUSED, false, false, false},
        {"no install log, silent", "/S", "APP\\A.DLL", false, false, EXIT_REFUSED, false, false, false},
        {"a folder for a log, silent", "/S", "APP", false, false, EXIT_REFUSED, false, false, false},
        {"cancelled in the wizard", "", "", false, true, EXIT_CANCELLED, false, false, false},
        {"read in part: incomplete, the log stays", "/S", "", true, false, EXIT_INCOMPLETE, true, false, false},
        {"read in part, rollback: incomplete, the log stays", "/S /R", "", true, false, EXIT_INCOMPLETE, true, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        Sandbox box;
        OutcomeProduct product(box);
        ASSERT_TRUE(product.Install(c.nulLine));
        std::string log = c.log[0] ? box.Path(c.log) : product.install.LogPath();
        ASSERT_FALSE(box.AddProgram().empty());
        MachineWatch machine(SandboxScope(box));
        UninstallRun run;
        ASSERT_TRUE(run.Start(box, std::string(c.switches) + " " + log));
        if (c.cancel) {
            ASSERT_TRUE(run.WaitWizard(kCaption));
            ASSERT_TRUE(CancelAndConfirm(run.wizard, run.process.Id()));
        }
        Ended end = WatchUntilEnd(run.process);
        ASSERT_TRUE(end.ended) << "still running; first window shown: " << First(end.shown);
        EXPECT_EQ(end.code, c.code) << "exit code";
        if (!c.cancel) {
            EXPECT_TRUE(end.shown.empty()) << "a silent run showed " << First(end.shown);
        }
        std::vector<ExpectedChange> expected;
        if (c.productGone) expected.push_back(Gone(FileAt(product.A())));
        if (c.bGone) expected.push_back(Gone(FileAt(product.B())));
        if (c.logGone) expected.push_back(Gone(FileAt(product.install.LogPath())));
        // The log's folder goes with the last of the product's files in it.
        if (c.productGone && c.bGone && c.logGone) expected.push_back(Gone(FolderAt(box.Path("APP"))));
        EXPECT_TRUE(machine.OnlyChanged(expected));
    }
}

// Started from the product's folder with the log's bare name, the program makes the log path full
// before it makes the drive's root current: its own log goes (or is cut back), and another
// product's INSTALL.LOG in the root stays as it was.
TEST(Outcome, RelativeLogPathIsTheProductsOwn) {
    const struct Case {
        const char *switches;
        bool rollback;
    } cases[] = {{"/S", false}, {"/S /R", true}};
    const std::string rootLog = "C:\\INSTALL.LOG";
    ASSERT_FALSE(PathExists(rootLog)) << "the test needs " << rootLog << " for a product of its own";
    std::string other = "***  Installation Started\r\nTitle: Other Product\r\n";
    for (int i = 0; i < 100; i++) other += "File Copy: C:\\OTHER\\FILE" + std::to_string(i) + ".DLL\r\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switches);
        ASSERT_TRUE(WriteTextFile(rootLog, other));
        Sandbox box;
        OutcomeProduct product(box);
        ASSERT_TRUE(box.MakeDir("APP") && product.install.CopyFile(product.A(), "a"));
        std::string firstSection;  // what a rollback cuts the log back to
        if (c.rollback) {
            ASSERT_TRUE(product.install.Save());
            firstSection = ReadTextFile(product.install.LogPath());
            product.install.Section("Korvel Outcome Upgrade");
        }
        ASSERT_TRUE(product.install.CopyFile(product.B(), "b") && product.install.Save());
        std::string exe = box.AddProgram();
        ASSERT_FALSE(exe.empty());
        const MachineScope scope = SandboxScope(box, {rootLog});
        const Listing before = ListMachine(scope);
        Process program;
        ASSERT_TRUE(program.Start(exe, std::string(c.switches) + " INSTALL.LOG", box.Path("APP")));
        Ended end = WatchUntilEnd(program);
        const Listing after = ListMachine(scope);
        std::string rootAfter = ReadTextFile(rootLog);
        DeleteFileA(rootLog.c_str());
        ASSERT_TRUE(end.ended) << "still running; first window shown: " << First(end.shown);
        EXPECT_EQ(end.code, static_cast<DWORD>(EXIT_DONE));
        EXPECT_EQ(rootAfter, other) << "another product's log in the drive's root changed";
        // A rollback keeps the first installation and cuts the log back; an uninstall takes both.
        std::vector<ExpectedChange> expected = {Gone(FileAt(product.B()))};
        if (c.rollback) expected.push_back(ChangedTo(FileAt(product.install.LogPath()), FileHolding(firstSection)));
        else expected.push_back(GoneTree(FolderAt(box.Path("APP"))));  // the log's folder goes with the last file
        EXPECT_TRUE(OnlyChanged(before, after, expected));
    }
}

// The same through the wizard: started from the product's folder with the log's bare name, the
// automatic uninstall the user confirms takes the product and its own log, and another product's
// INSTALL.LOG in the drive's root stays as it was.
TEST(Outcome, RelativeLogPathThroughTheWizard) {
    const std::string rootLog = "C:\\INSTALL.LOG";
    ASSERT_FALSE(PathExists(rootLog)) << "the test needs " << rootLog << " for a product of its own";
    const std::string other = "***  Installation Started\r\nTitle: Other Product\r\nFile Copy: C:\\OTHER\\FILE.DLL\r\n";
    ASSERT_TRUE(WriteTextFile(rootLog, other));
    Sandbox box;
    OutcomeProduct product(box);
    bool installed = product.Install(false);
    std::string exe = box.AddProgram();
    UninstallRun run;
    bool ran = installed && !exe.empty() && run.process.Start(exe, "INSTALL.LOG", box.Path("APP")) &&
               run.WaitWizard("Uninstall Korvel Outcome") && Click(run.wizard, IDC_NEXT) && run.Finish() && run.Exits();
    const std::string rootAfter = ReadTextFile(rootLog);
    DeleteFileA(rootLog.c_str());  // before any check can end the test
    ASSERT_TRUE(ran);
    EXPECT_EQ(rootAfter, other) << "another product's log in the drive's root changed";
    EXPECT_FALSE(PathExists(product.A()));
    EXPECT_FALSE(PathExists(product.B()));
    EXPECT_FALSE(PathExists(product.install.LogPath()));
}

// A log path longer than the command tail holds is refused as a log that cannot be opened, never
// cut: here its first 249 characters name another product's log, which a cut path would uninstall.
TEST(Outcome, OverLongLogPathIsRefused) {
    const struct Case {
        const char *switches;  // six characters: the tail keeps 249 of the log path
        bool silent;
    } cases[] = {{"/A /S ", true}, {"/A    ", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switches);
        Sandbox box;
        std::string folder = box.Path("OTHER\\");
        folder += std::string(249 - folder.size() - std::string("\\INSTALL.LOG").size(), 'p');
        ASSERT_TRUE(CreateDirectoryA(box.Path("OTHER").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder.size() << " characters";
        ProductInstall other(folder + "\\INSTALL.LOG", "Other Product Installation");
        ASSERT_EQ(other.LogPath().size(), 249u);
        ASSERT_TRUE(other.CopyFile(folder + "\\X.DLL", "x") && other.Save());
        std::string tail = c.switches + other.LogPath() + std::string(52, 'x');
        ASSERT_EQ(tail.size() - 6, 301u);
        ASSERT_FALSE(box.AddProgram().empty());
        MachineWatch machine(SandboxScope(box));

        UninstallRun run;
        ASSERT_TRUE(run.Start(box, tail));
        if (!c.silent) {
            HWND complaint = WaitForMessageBox(run.process.Id());
            ASSERT_NE(complaint, nullptr) << "no message box for a log path that does not fit";
            EXPECT_EQ(MessageBoxText(complaint), Msg(3));
            ASSERT_TRUE(AnswerMessageBox(complaint, IDOK));
        }
        Ended end = WatchUntilEnd(run.process);
        ASSERT_TRUE(end.ended) << "still running; first window shown: " << First(end.shown);
        EXPECT_EQ(end.code, static_cast<DWORD>(EXIT_REFUSED));
        if (c.silent) {
            EXPECT_TRUE(end.shown.empty()) << "a silent run showed " << First(end.shown);
        }
        EXPECT_TRUE(machine.OnlyChanged({})) << "the other product's file and log stay as they were";
    }
}
