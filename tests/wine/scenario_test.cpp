// Whole runs on an installed product: the product is installed the way an installer does it (files,
// folders, INI entries, registry values, and the INSTALL.LOG that records them), the uninstaller
// runs on it, and the test looks at the machine afterwards.
#include <gtest/gtest.h>

#include "driver.h"
#include "machine.h"
#include "product.h"
#include "shell/exitcode.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

// The product of these scenarios, in a sandbox folder and a registry key of the test's own.
struct ScenarioProduct : InstalledProduct {
    ScenarioProduct(const Sandbox &sandbox, const std::string &name)
        : InstalledProduct(sandbox, "Software\\KorvelTest\\" + name, "Korvel Scenario Installation") {}

    // What an installation finds already there, and then changes: an entry of the shared INI file,
    // beside another entry and another section that are not the product's.
    bool MachineBefore() {
        return WriteTextFile(box.Path("SHARED.INI"), "[Shared]\r\nOwner=Nobody\r\nOther=user's\r\n[Mine]\r\nKeep=user's\r\n") &&
               SetRegText(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "Nobody");
    }

    bool Install() {
        return install.MakeDir(box.Path("APP")) && install.CopyFile(box.Path("APP\\APP.EXE"), "program") &&
               install.MakeDir(box.Path("APP\\DATA")) &&
               install.CopyFile(box.Path("APP\\DATA\\SAMPLE.DAT"), "sample") &&
               install.NewIni(box.Path("APP\\APP.INI"), "Options", "Colour", "Blue") &&
               install.ChangeIni(box.Path("SHARED.INI"), "Shared", "Owner", "App", "Nobody") &&
               install.NewRegValue(HKEY_CURRENT_USER, regKey + "\\App", "Version", "1.0") &&
               install.ChangeRegValue(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "App", "Nobody") &&
               install.Save();
    }

    // The sandbox with the product's folder and its neighbours, the shared INI file entry by entry,
    // and the test's registry key.
    MachineScope Scope() const {
        MachineScope scope;
        scope.folders = {SandboxFolder(box)};
        scope.iniFiles = {box.Path("SHARED.INI")};
        scope.regKeys = {{HKEY_CURRENT_USER, regKey}};
        return scope;
    }
};

}  // namespace

// A user who cancels in the wizard leaves everything as it was installed, the log included.
TEST(Scenario, CancelLeavesTheMachineAsInstalled) {
    Sandbox box;
    ScenarioProduct product(box, "CancelLeavesTheMachineAsInstalled");
    ASSERT_TRUE(product.MachineBefore());
    ASSERT_TRUE(product.Install());
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());
    MachineWatch machine(product.Scope());

    Process program;
    ASSERT_TRUE(program.Start(exe, product.install.LogPath(), box.Dir()));
    HWND wizard = WaitForWindow(program.Id(), "#32770", "Uninstall Korvel Scenario");
    ASSERT_NE(wizard, nullptr) << "no wizard for the installed product";
    ASSERT_TRUE(PostClick(wizard, IDC_CANCEL_BUTTON));
    HWND question = WaitForMessageBox(program.Id());
    ASSERT_NE(question, nullptr) << "Cancel asked nothing";
    ASSERT_TRUE(AnswerMessageBox(question, IDYES));
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(kWaitMs, &code)) << "still running after the cancel was confirmed";
    EXPECT_EQ(code, static_cast<DWORD>(EXIT_CANCELLED));

    EXPECT_TRUE(machine.OnlyChanged({})) << "the product as installed, the log included";
}
