// The guard's decisions for each kind of record: INI files the installation created, services,
// Program Manager groups, the status file and single registry keys. Natively through the host
// layer and under Wine against the real system folders.
#include <gtest/gtest.h>

#include <string>

#include "engine/guard.h"
#include "log_sandbox.h"

using namespace logtest;

namespace {

// The product's program and system library exist, as the reader takes only files that do.
class GuardTest : public LogTest {
  protected:
    // Initialised before SetUp runs, so the library's path in the system folder is ready for SetUp
    // to create and for TearDown to delete.
    std::string library = SystemDirectory() + "\\KUGUARD.DLL";
    void SetUp() override {
        LogTest::SetUp();
        MakeFolders("C:\\KULOG\\APP\\GIZMOSVC.EXE");
        ASSERT_TRUE(WriteFile("C:\\KULOG\\APP\\GIZMOSVC.EXE", "program"));
        MakeFolders(library);
        ASSERT_TRUE(WriteFile(library, "library")) << library;
    }
    void TearDown() override {
        DeleteFileA(library.c_str());
        LogTest::TearDown();
    }
};

// The log sits in the product's own folder, the same folder whose program SetUp writes and
// ProductLog records.
constexpr char kLog[] = "C:\\KULOG\\APP\\INSTALL.LOG";

// A product with a program, a system library, a service, an icon and an INI file.
std::string ProductLog() {
    // Substitute fills in %SYS%, so that the second File Copy record names the same system library
    // that SetUp writes.
    return Substitute(
        "***  Installation Started 12/13/2026 10:00\r\n"
        "Title: Korvel Guard Installation\r\n"
        "Made Dir: C:\\KULOG\\APP\r\n"
        "File Copy: C:\\KULOG\\APP\\GIZMOSVC.EXE\r\n"
        "File Copy: %SYS%\\KUGUARD.DLL\r\n"
        "Create Service: GizmoService\r\n"
        "Icon Group: Korvel Gizmo\r\n"
        "Icon Name: Gizmo\r\n"
        "Icon Cmd: C:\\KULOG\\APP\\GIZMOSVC.EXE\r\n");
}

}  // namespace

// Only a file inside the product's folder passes. The Windows folder (even spelled with "\.\"),
// the system folder, a bare name and a drive's root all give GUARD_SYSTEM_FILE, and NUL, a
// reserved device name, gives GUARD_DEVICE even with an extension.
TEST_F(GuardTest, IniFilesOnlyWhereAFileRecordWouldGo) {
    struct Case {
        const char *context;
        std::string path;
        Guard guard;
    } cases[] = {
        {"the product's own INI file", "C:\\KULOG\\APP\\GIZMO.INI", GUARD_NONE},
        {"the system's SYSTEM.INI", WindowsDirectory() + "\\system.ini", GUARD_SYSTEM_FILE},
        {"a file in the Windows folder, spelled with dots", WindowsDirectory() + "\\.\\WIN.INI", GUARD_SYSTEM_FILE},
        {"a library in the system folder", SystemDirectory() + "\\KUGUARD.DLL", GUARD_SYSTEM_FILE},
        {"a name without a folder: the system takes it in the Windows folder", "GIZMO.INI", GUARD_SYSTEM_FILE},
        {"a file at a drive's root", "C:\\GIZMO.INI", GUARD_SYSTEM_FILE},
        {"a device", "C:\\KULOG\\APP\\NUL.INI", GUARD_DEVICE},
    };
    // The failure message names both the case and the path, since several cases are built from
    // WindowsDirectory or SystemDirectory.
    for (const Case &c : cases) EXPECT_EQ(GuardOfIniFile(c.path.c_str()), c.guard) << c.context << ": " << c.path;
}

TEST_F(GuardTest, ServicesOnlyWithAProgramTheLogInstalled) {
    Read(kLog, ProductLog());
    // The log has two File Copy records, yet the list must hold exactly one entry before the cases
    // rely on it.
    ASSERT_EQ(PrivateFileList.count, 1);
    struct Case {
        const char *context;
        std::string commandLine;
        Guard guard;
    } cases[] = {
        {"the installed program", "C:\\KULOG\\APP\\GIZMOSVC.EXE", GUARD_NONE},
        {"quoted, with arguments", "\"C:\\KULOG\\APP\\GIZMOSVC.EXE\" -service", GUARD_NONE},
        {"another case, with arguments", "c:\\kulog\\app\\gizmosvc.exe /run", GUARD_NONE},
        {"the installed system library as a driver", Substitute("\\??\\%SYS%\\KUGUARD.DLL"), GUARD_NONE},
        {"the print spooler", Substitute("%SYS%\\spoolsv.exe"), GUARD_NOT_INSTALLED},
        {"a program beside the installed one", "C:\\KULOG\\APP\\OTHER.EXE", GUARD_NOT_INSTALLED},
        {"a longer name that starts the same", "C:\\KULOG\\APP\\GIZMOSVC.EXE2", GUARD_NOT_INSTALLED},
        {"the Windows folder's variable", "%SystemRoot%\\System32\\svchost.exe -k netsvcs", GUARD_NOT_INSTALLED},
        {"a driver relative to the Windows folder", "System32\\drivers\\null.sys", GUARD_NOT_INSTALLED},
        {"nothing at all", "", GUARD_NOT_INSTALLED},
    };
    // Environment variables, paths relative to the Windows folder and an empty line are all
    // expected to give GUARD_NOT_INSTALLED.
    for (const Case &c : cases)
        EXPECT_EQ(GuardOfServiceProgram(c.commandLine.c_str()), c.guard) << c.context << ": " << c.commandLine;
}

// Only DeleteGroup is checked, against the log's single Icon Group, ignoring case and quotes. A
// second argument or a missing closing bracket counts as another group, while ShowGroup and
// DeleteItem pass whatever they name.
TEST_F(GuardTest, ProgramManagerGroupsOnlyThoseTheLogNames) {
    Read(kLog, ProductLog());
    // One Icon Group record gives one entry; the cases below depend on that group's name.
    ASSERT_EQ(IconList.count, 1);
    struct Case {
        const char *command;
        Guard guard;
    } cases[] = {
        {"[DeleteGroup(Korvel Gizmo)]", GUARD_NONE},
        {"[DeleteGroup(KORVEL GIZMO)]", GUARD_NONE},
        {"[DeleteGroup(\"Korvel Gizmo\")]", GUARD_NONE},
        {"[DeleteGroup(Accessories)]", GUARD_OTHER_GROUP},
        {"[DeleteGroup(Korvel Gizmo, Accessories)]", GUARD_OTHER_GROUP},
        {"[DeleteGroup(Korvel Gizmo)", GUARD_OTHER_GROUP},
        {"[ShowGroup(Accessories,2)]", GUARD_NONE},
        {"[DeleteItem(Gizmo)]", GUARD_NONE},
    };
    for (const Case &c : cases) EXPECT_EQ(GuardOfProgramManagerCommand(c.command), c.guard) << c.command;
}

// This is a plain test with no fixture, because the check reads only text and needs no files on
// disk.
TEST(Guard, StatusFileWrittenOnlyOverAStatusFile) {
    struct Case {
        const char *context;
        std::string head;
        Guard guard;
    } cases[] = {
        {"the built-in template", "START COMPONENT\r\n  NAME = \"WORKSTATION\"\r\n", GUARD_NONE},
        {"another case and blank lines first", "\r\n\r\n  Start Component\r\n", GUARD_NONE},
        {"comment lines first", "// written by Korvel Uninstall\r\n// again\r\nSTART COMPONENT\r\n", GUARD_NONE},
        {"a program", std::string("MZ\x90\0\x03\0\0\0", 8), GUARD_NOT_STATUS},
        {"an INI file", "[boot]\r\nshell=explorer.exe\r\n", GUARD_NOT_STATUS},
        {"an empty file", "", GUARD_NOT_STATUS},
        {"a comment only", "// START COMPONENT\r\n", GUARD_NOT_STATUS},
        {"the words later in the file", "text\r\nSTART COMPONENT\r\n", GUARD_NOT_STATUS},
    };
    // Blank lines, leading spaces and "//" lines are skipped, and the first other line must be
    // START COMPONENT in any case. The program head is built with an explicit length of 8 so that
    // its zero bytes stay in the string.
    for (const Case &c : cases) EXPECT_EQ(GuardOfStatusFileText(c.head), c.guard) << c.context;
}

// An empty key at a root gives GUARD_ROOT. Shared keys are matched even when the separator is
// doubled. Roots outside the ROOT_ constants, such as 9 or -1, give GUARD_UNKNOWN_ROOT before the
// key is looked at.
TEST(Guard, SingleRegistryKeys) {
    struct Case {
        int32_t root;
        const char *key;
        Guard guard;
    } cases[] = {
        {ROOT_CURRENT_USER, "", GUARD_ROOT},
        {ROOT_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", GUARD_SHARED},
        {ROOT_LOCAL_MACHINE, "SOFTWARE\\\\Microsoft", GUARD_SHARED},
        {ROOT_LOCAL_MACHINE, "Software\\KorvelGizmo", GUARD_NONE},
        {ROOT_CLASSES_ROOT, "KorvelGizmo.Document", GUARD_NONE},
        {ROOT_CLASSES_ROOT, ".kgz", GUARD_NONE},
        {9, "Software\\KorvelGizmo", GUARD_UNKNOWN_ROOT},  // the run has no root for it: nothing changes
        {-1, "Software\\KorvelGizmo", GUARD_UNKNOWN_ROOT},
    };
    for (const Case &c : cases) EXPECT_EQ(GuardOfRegistryKey(c.key, c.root), c.guard) << c.root << " " << c.key;
    // The tree check rejects an unknown root in the same way, yet passes the product's own key
    // under the current user's root.
    EXPECT_EQ(GuardOfRegistryTree("Software\\KorvelGizmo", 9), GUARD_UNKNOWN_ROOT);
    EXPECT_EQ(GuardOfRegistryTree("Software\\KorvelGizmo", ROOT_CURRENT_USER), GUARD_NONE);
}
