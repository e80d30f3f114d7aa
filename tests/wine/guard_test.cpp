// A log that names places all programs share, besides the product's own items: the uninstall
// removes what the product installed and leaves every shared place, and other vendors' folders and
// values in them, as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "driver.h"
#include "product.h"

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

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());

    // The product's own items are gone.
    EXPECT_FALSE(PathExists(machine.In("KorvelGuardGizmo"))) << "the product's own folder";
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kOwnKey)) << "the product's own key";
    bool present = true;
    RegText(HKEY_CURRENT_USER, kRunOnce, "KorvelGuardGizmo", &present);
    EXPECT_FALSE(present) << "the product's value in RunOnce";
    EXPECT_FALSE(PathExists(install.LogPath()));
    // The shared places and what other programs keep there are untouched.
    EXPECT_TRUE(PathExists(machine.programFiles));
    EXPECT_EQ(ReadTextFile(machine.In("KorvelGuardOther\\OTHER.DLL")), "another vendor's");
    EXPECT_TRUE(PathExists(machine.In("KorvelGuardEmpty"))) << "another's empty folder in Program Files";
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kOtherKey, "Keep"), "another vendor's");
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "Software\\Wine")) << "HKEY_CURRENT_USER\\Software emptied";
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRunOnce)) << "the emptied RunOnce key is the system's";
}
