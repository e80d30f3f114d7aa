// The uninstall end to end with the parts of a product that live outside its folder: services,
// Program Manager icons (through the fixture DDE server), self-registering components, shared
// counters answered as a user would, and the database engine's server prompt.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"
#include "helper_process.h"
#include "machine.h"
#include "product.h"
#include "shell/exitcode.h"
#include "test_service.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

constexpr char kCaption[] = "Uninstall Korvel Driver Test";
constexpr char kTitle[] = "Korvel Driver Test Installation";

constexpr char kEngineKey[] = "Software\\Borland\\Database Engine";

std::string Fixture(const char *built) { return WindowsPath(built); }

// The sandbox with the product's folder and its neighbours, the fixtures' records of calls, the
// database engine's key, the named counters and services. A test lists it once the program is in the
// sandbox (AddProgram), so that the copy is no change of the run's.
MachineScope SandboxScope(const Sandbox &box, const std::vector<std::string> &sharedFiles = {},
                          const std::vector<std::string> &services = {}) {
    MachineScope scope;
    scope.folders = {SandboxFolder(box)};
    scope.regKeys = {{HKEY_CURRENT_USER, kSelfRegKey}, {HKEY_LOCAL_MACHINE, "Software\\Borland"}};
    scope.sharedFiles = sharedFiles;
    scope.services = services;
    return scope;
}

// The shared-file prompt of the run: waits for it, checks that it names the file, answers it.
void AnswerSharedPrompt(const UninstallRun &run, const std::string &file, int button) {
    HWND prompt = WaitForSharedPrompt(run.process.Id());
    ASSERT_NE(prompt, nullptr) << "no prompt for " << file;
    ASSERT_TRUE(e2e::AnswerSharedPrompt(prompt, file, button));
}

}  // namespace

// Services: each one is stopped and deleted, with the pause after it.
TEST(UninstallSubsystems, ServicesAreStoppedAndDeleted) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    // The product installed the service's program: only such a service is deleted. The fixture
    // registers its dispatcher as "kutest-service", the name Wine starts it by.
    std::string program = box.Path("APP\\KUSVC.EXE");
    ASSERT_TRUE(CopyFileA(Fixture(KU_SERVICE_FIXTURE_FILE).c_str(), program.c_str(), FALSE));
    services::TestService service("kutest-service", program);
    ASSERT_TRUE(service.CreateAndStart(box.Path("STOPPED.TXT"))) << "the service fixture did not start";
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), kTitle);
    install.Line("File Copy: " + program);
    install.Service("kutest-service");
    install.Service("kutest-drv-never-created");
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(SandboxScope(box, {}, {"kutest-service", "kutest-drv-never-created"}));
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_EQ(ReadTextFile(box.Path("STOPPED.TXT")), "stopped") << "deleted without being stopped";
    EXPECT_TRUE(machine.OnlyChanged({
        Gone(ServiceAt("kutest-service")),
        New(FileAt(box.Path("STOPPED.TXT")), FileHolding("stopped")),
        GoneTree(FolderAt(box.Path("APP"))),  // the log, and its folder with it
    }));
}

// Icons: removed through Program Manager's DDE commands, and their group once it is empty.
TEST(UninstallSubsystems, IconsAndTheirEmptiedGroupGo) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    std::string app = box.Path("APP\\APP.EXE");
    ASSERT_TRUE(box.Write("GROUPS.TXT", "\"Korvel Test\",KORVEL.GRP,0,0,0,0,0\r\n"
                                        "\"Korvel App\",\"" + app + "\",,0,0,0,0\r\n"
                                        "\"Read Me\",\"NOTEPAD.EXE README.TXT\",,0,0,0,0\r\n"
                                        "@@\r\n"
                                        "\"Accessories\",ACC.GRP,0,0,0,0,0\r\n"
                                        "\"Notepad\",\"NOTEPAD.EXE\",,0,0,0,0\r\n"
                                        "@@\r\n"));
    helpers::HelperProcess progman;
    ASSERT_TRUE(progman.StartPath(Fixture(KU_PROGMAN_SERVER_FILE), box.Path("GROUPS.TXT") + " " + box.Path("DDE.TXT")));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), kTitle);
    install.Icon("Korvel Test", "Korvel App", app);
    install.Icon("Korvel Test", "Read Me", "NOTEPAD.EXE README.TXT");
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(SandboxScope(box));
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(machine.OnlyChanged({New(FileAt(box.Path("DDE.TXT"))), GoneTree(FolderAt(box.Path("APP")))}));
    EXPECT_EQ(ReadTextFile(box.Path("DDE.TXT")),
              "[ShowGroup(Korvel Test,2)]\r\n[ShowGroup(Korvel Test,1)]\r\n[DeleteItem(Korvel App)]\r\n"
              "[ShowGroup(Korvel Test,2)]\r\n[ShowGroup(Korvel Test,1)]\r\n[DeleteItem(Read Me)]\r\n"
              "[DeleteGroup(Korvel Test)]\r\n");
}

// Custom mode without any icon chosen: Program Manager is not spoken to at all.
TEST(UninstallSubsystems, NoIconChosenSendsNothing) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    ASSERT_TRUE(box.Write("GROUPS.TXT", "\"Korvel Test\",KORVEL.GRP,0\r\n\"Korvel App\",\"APP.EXE\",,0\r\n@@\r\n"));
    helpers::HelperProcess progman;
    ASSERT_TRUE(progman.StartPath(Fixture(KU_PROGMAN_SERVER_FILE), box.Path("GROUPS.TXT") + " " + box.Path("DDE.TXT")));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), kTitle);
    install.Icon("Korvel Test", "Korvel App", "APP.EXE");
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(SandboxScope(box));
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(WalkCustomPages(run.wizard, {}));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT)) << "Finish";
    ASSERT_TRUE(run.Exits());
    EXPECT_FALSE(PathExists(box.Path("DDE.TXT"))) << ReadTextFile(box.Path("DDE.TXT"));
    EXPECT_TRUE(machine.OnlyChanged({})) << "custom with nothing chosen keeps everything, the log too";
}

// A self-registering library is unregistered before it goes, and the folder it was in goes too: the
// unregistration leaves no current directory inside it.
TEST(UninstallSubsystems, SelfRegisteredLibraryIsUnregisteredAndItsFolderRemoved) {
    Sandbox box;
    RemoveRegTree(HKEY_CURRENT_USER, kSelfRegKey);
    ASSERT_TRUE(box.MakeDir("APP"));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), kTitle);
    ASSERT_TRUE(install.MakeDir(box.Path("APP\\COMPONENT")));
    std::string library = box.Path("APP\\COMPONENT\\KUREG.DLL");
    ASSERT_TRUE(CopyFileA(Fixture(KU_SELFREG_LIBRARY_FILE).c_str(), library.c_str(), FALSE));
    install.Line("File Copy: " + library);
    install.Line("Self-Register: " + library);
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(SandboxScope(box));
    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/S " + install.LogPath()));
    ASSERT_TRUE(run.Exits());
    EXPECT_TRUE(machine.OnlyChanged({
        GoneTree(FolderAt(box.Path("APP\\COMPONENT"))),
        GoneTree(FolderAt(box.Path("APP"))),  // the log, and its folder with it
        NewTree(RegKeyAt(HKEY_CURRENT_USER, kSelfRegKey)),
    }));
    std::string calls = SelfRegCalls();
    RemoveRegTree(HKEY_CURRENT_USER, kSelfRegKey);
    EXPECT_TRUE(ContainsNoCase(calls, "library unregister")) << "calls: " << calls;
    EXPECT_FALSE(ContainsNoCase(calls, "library register")) << "calls: " << calls;
    EXPECT_FALSE(PathExists(library));
    EXPECT_FALSE(PathExists(box.Path("APP\\COMPONENT"))) << "the folder is held: calls " << calls;
}

namespace {

// A private file counted 3 and one counted 1, and a system file counted 1 that nobody selected.
struct SharedProduct {
    Sandbox &box;
    SharedCounters counters;
    std::string three, one, system;
    ProductInstall install;

    explicit SharedProduct(Sandbox &sandbox)
        : box(sandbox), three(sandbox.Path("APP\\SHARED3.DLL")), one(sandbox.Path("APP\\SHARED1.DLL")),
          system(SystemDirectory() + "\\KUDRVSYS.DLL"), install(sandbox.Path("APP\\INSTALL.LOG"), kTitle) {}
    ~SharedProduct() { DeleteFileA(system.c_str()); }

    bool Install() {
        return box.MakeDir("APP") && install.CopyFile(three, "three") && install.CopyFile(one, "one") &&
               install.CopyFile(system, "system") && counters.Set(three, 3) && counters.Set(one, 1) &&
               counters.Set(system, 1) && install.Save();
    }
};

// Runs the automatic uninstall from the wizard and answers the two prompts (private file first).
void UninstallAnswering(SharedProduct &product, int privateAnswer, int systemAnswer) {
    UninstallRun run;
    ASSERT_TRUE(run.Start(product.box, product.install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT)) << "Finish";
    AnswerSharedPrompt(run, product.one, privateAnswer);
    AnswerSharedPrompt(run, product.system, systemAnswer);
    ASSERT_TRUE(run.Exits());
}

}  // namespace

// The two prompts answered alike: Yes removes the private and the system file, No keeps both; the
// last use of the private file is gone whatever the answer, and a file still used by two others stays.
TEST(UninstallSubsystems, SharedFilesAnswered) {
    const struct Case {
        const char *context;
        int answer;
        bool removed;  // the private file counted 1 and the system file
    } cases[] = {
        {"Yes", IDC_SHARED_YES, true},
        {"No", IDC_SHARED_NO, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        Sandbox box;
        SharedProduct product(box);
        ASSERT_TRUE(product.Install());
        ASSERT_FALSE(box.AddProgram().empty());
        MachineScope scope = SandboxScope(box, {product.three, product.one, product.system});
        scope.files = {product.system};
        MachineWatch machine(scope);
        UninstallAnswering(product, c.answer, c.answer);
        std::vector<ExpectedChange> expected = {
            ChangedTo(SharedAt(product.three), RegDwordHolding(2)),
            Gone(SharedAt(product.one)),  // its last use is gone, whatever the answer
            Gone(SharedAt(product.system)),
            Gone(FileAt(product.install.LogPath())),
        };
        if (c.removed) expected.insert(expected.end(), {Gone(FileAt(product.one)), Gone(FileAt(product.system))});
        EXPECT_TRUE(machine.OnlyChanged(expected));
        EXPECT_EQ(ReadTextFile(product.three), "three") << "still used by two others";
        EXPECT_EQ(SharedCounters::Count(product.three), 2);
        EXPECT_EQ(!PathExists(product.one), c.removed) << product.one;
        EXPECT_EQ(!PathExists(product.system), c.removed) << "the answer selects the system file: " << product.system;
        if (!c.removed) {
            EXPECT_EQ(ReadTextFile(product.one), "one");
            EXPECT_EQ(ReadTextFile(product.system), "system");
        }
        EXPECT_EQ(SharedCounters::Count(product.one), -1) << "its last use is gone, whatever the answer";
        EXPECT_EQ(SharedCounters::Count(product.system), -1) << "its last use is gone, whatever the answer";
    }
}

// Abort at the database server's prompt: nothing after it changes, the log stays whole, and the
// run ends as incomplete. A silent run asks nobody and does the same at once.
TEST(UninstallSubsystems, AbortAtTheDatabaseServerPromptChangesNothingMore) {
    for (const char *switches : {"/A", "/S"}) {
        SCOPED_TRACE(switches);
        Sandbox box;
        RemoveRegTree(HKEY_LOCAL_MACHINE, "Software\\Borland");
        ASSERT_TRUE(SetRegText(HKEY_LOCAL_MACHINE, kEngineKey, "UseCount", "1"));
        helpers::HelperProcess server;
        ASSERT_TRUE(server.StartPath(Fixture(KU_IB_SERVER_FILE), ""));
        ASSERT_TRUE(box.MakeDir("APP"));
        ProductInstall install(box.Path("APP\\INSTALL.LOG"), kTitle);
        ASSERT_TRUE(install.CopyFile(box.Path("APP\\APP.EXE"), "program"));
        install.Line("SubSystem: BDE");
        ASSERT_TRUE(install.Save());
        ASSERT_FALSE(box.AddProgram().empty());
        const MachineScope scope = SandboxScope(box);
        const Listing before = ListMachine(scope);
        UninstallRun run;
        ASSERT_TRUE(run.Start(box, std::string(switches) + " " + install.LogPath()));
        if (std::string(switches) == "/A") {
            HWND box28 = WaitForMessageBox(run.process.Id());
            ASSERT_NE(box28, nullptr) << "no database server prompt";
            EXPECT_NE(MessageBoxText(box28).find("interbase server"), std::string::npos) << MessageBoxText(box28);
            ASSERT_TRUE(AnswerMessageBox(box28, IDABORT));
        }
        ASSERT_TRUE(run.ExitsWith(EXIT_INCOMPLETE));
        const Listing after = ListMachine(scope);
        RemoveRegTree(HKEY_LOCAL_MACHINE, "Software\\Borland");
        // The engine's use count, the product's file and the whole log as they were.
        EXPECT_TRUE(OnlyChanged(before, after, {}));
    }
}

// Cancel confirmed during the services: the phases that never test the flag still run (the database
// engine's use count, the shared counters, the unregistration), nothing is removed, the log stays.
TEST(UninstallSubsystems, CancelDuringServicesStillRunsWhatCannotBeCancelled) {
    Sandbox box;
    RemoveRegTree(HKEY_LOCAL_MACHINE, "Software\\Borland");
    RemoveRegTree(HKEY_CURRENT_USER, kSelfRegKey);
    ASSERT_TRUE(SetRegText(HKEY_LOCAL_MACHINE, kEngineKey, "UseCount", "2"));
    ASSERT_TRUE(box.MakeDir("APP"));
    SharedCounters counters;
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), kTitle);
    std::string shared = box.Path("APP\\SHARED3.DLL"), library = box.Path("APP\\KUREG.DLL");
    install.Service("kutest-drv-cancel-one");
    install.Service("kutest-drv-cancel-two");
    ASSERT_TRUE(install.CopyFile(shared, "shared") && counters.Set(shared, 3));
    ASSERT_TRUE(CopyFileA(Fixture(KU_SELFREG_LIBRARY_FILE).c_str(), library.c_str(), FALSE));
    install.Line("File Copy: " + library);
    install.Line("Self-Register: " + library);
    install.Line("SubSystem: BDE");
    ASSERT_TRUE(install.Save());
    ASSERT_FALSE(box.AddProgram().empty());
    const MachineScope scope = SandboxScope(box, {shared}, {"kutest-drv-cancel-one", "kutest-drv-cancel-two"});
    const Listing before = ListMachine(scope);

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/A " + install.LogPath()));
    ASSERT_TRUE(run.WaitWizard(kCaption));
    ASSERT_TRUE(WaitUntil([&] {
        return ItemText(run.wizard, IDC_SECOND_TEXT).find("kutest-drv-cancel-one") != std::string::npos;
    })) << "status: " << ItemText(run.wizard, IDC_SECOND_TEXT);
    ASSERT_TRUE(PostClick(run.wizard, IDC_CANCEL_BUTTON));
    HWND question = WaitForMessageBox(run.process.Id());
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(AnswerMessageBox(question, IDYES));
    ASSERT_TRUE(run.ExitsWith(EXIT_CANCELLED));

    const Listing after = ListMachine(scope);
    std::string calls = SelfRegCalls();
    EXPECT_TRUE(ContainsNoCase(calls, "library unregister")) << "calls: " << calls;
    // The database engine's removal still ran and the shared counter was still lowered, both noted
    // beside the log; no file is removed after the cancel and the log stays whole.
    EXPECT_TRUE(OnlyChanged(before, after, {
        ChangedTo(RegValueAt(HKEY_LOCAL_MACHINE, kEngineKey, "UseCount"), RegTextHolding("1")),
        ChangedTo(SharedAt(shared), RegDwordHolding(2)),
        NewTree(RegKeyAt(HKEY_CURRENT_USER, kSelfRegKey)),
        New(FileAt(install.LogPath() + ".~kc")),
    }));

    // The same log run again to its end lowers neither a second time: the engine's last other user
    // keeps its registration, and the other products keep the shared file.
    UninstallRun again;
    ASSERT_TRUE(again.Start(box, "/S " + install.LogPath()));
    EXPECT_TRUE(again.Exits());
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kEngineKey, "UseCount"), "1");
    EXPECT_EQ(SharedCounters::Count(shared), 2);
    EXPECT_EQ(ReadTextFile(shared), "shared");
    EXPECT_FALSE(PathExists(install.LogPath() + ".~kc")) << "the note outlived its log";
    RemoveRegTree(HKEY_LOCAL_MACHINE, "Software\\Borland");
    RemoveRegTree(HKEY_CURRENT_USER, kSelfRegKey);
}
