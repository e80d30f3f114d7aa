// Program Manager icons through DDE, against a fixture server of ours registered as "PROGMAN"
// that serves group texts and records every command it receives.
#include <gtest/gtest.h>
#include <windows.h>
#include <ddeml.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "engine/progman.h"
#include "progman_sandbox.h"
#include "engine_sandbox.h"
#include "helper_process.h"
#include "system_lock.h"

using progmantest::Icon;

namespace {
const std::string kFolder = "C:\\kutest-progman";
const std::string kGroups = kFolder + "\\groups.txt";
const std::string kRecord = kFolder + "\\commands.txt";

// Group descriptions as Program Manager gives them, each ended by the fixture's "@@" line.
const char kGroupTexts[] =
    "\"Acme Tools\",\"ACME.GRP\",2,0,0,0,0\r\n"
    "\"Acme Editor\",\"C:\\ACME\\EDIT.EXE\",\"\",C:\\ACME\\EDIT.EXE,0,0,0\r\n"
    "\"Acme Viewer\",\"C:\\ACME\\VIEW.EXE\",\"\",C:\\ACME\\VIEW.EXE,0,0,0\r\n"
    "@@\r\n"
    "\"Accessories\",\"ACCESSOR.GRP\",2,0,0,0,0\r\n"
    "\"Notepad\",\"NOTEPAD.EXE\",\"\",NOTEPAD.EXE,0,0,0\r\n"
    "\"Editor\",\"c:\\acme\\edit.exe\",\"\",C:\\ACME\\EDIT.EXE,0,0,0\r\n"
    "@@\r\n"
    "\"StartUp\",\"STARTUP.GRP\",1,0,0,0,0\r\n"
    "\"Acme Agent\",\"C:\\ACME\\AGENT.EXE\",\"\",C:\\ACME\\AGENT.EXE,0,0,0\r\n"
    "@@\r\n"
    "\"Acme Docs\",\"ACMEDOCS.GRP\",1,0,0,0,0\r\n"
    "\"Read Me\",\"NOTEPAD.EXE C:\\ACME\\README.TXT\",\"\",NOTEPAD.EXE,0,0,0\r\n"
    "@@\r\n";

HDDEDATA CALLBACK IgnoreTransaction(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// The process that answers "PROGMAN" for a new conversation, or 0 when none does.
DWORD ProgramManagerProcess() {
    DWORD instance = 0;
    if (DdeInitializeA(&instance, IgnoreTransaction, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 0;
    HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, service, nullptr);
    DWORD process = 0;
    if (conversation) {
        CONVINFO info = {};
        info.cb = sizeof info;
        if (DdeQueryConvInfo(conversation, QID_SYNC, &info)) GetWindowThreadProcessId(info.hwndPartner, &process);
        DdeDisconnect(conversation);
    }
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    return process;
}

// The commands the fixture received, one per entry.
std::vector<std::string> Received() {
    std::string all = sandbox::ReadFile(kRecord);
    std::vector<std::string> commands;
    if (all == "<missing>") return commands;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find("\r\n", start);
        if (end == std::string::npos) end = all.size();
        commands.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return commands;
}

class ProgramManagerWin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Acquire("progman")) << "another test keeps the PROGMAN service";
        sandbox::RemoveTree(kFolder);
        CreateDirectoryA(kFolder.c_str(), nullptr);
        ASSERT_TRUE(sandbox::WriteFile(kGroups, kGroupTexts));
        // Wine's explorer answers "PROGMAN" too; it must be up before the fixture registers, so
        // that the fixture, registered last, is the one that answers. A system where no shell
        // answers at all is fine.
        ASSERT_NE(GetDesktopWindow(), nullptr);
        for (int i = 0; i < 50 && ProgramManagerProcess() == 0; i++) Sleep(100);
        ASSERT_TRUE(server_.Start("progman_server.exe", kGroups + " " + kRecord + ServerOptions())) << "fixture server";
        DWORD partner = ProgramManagerProcess();
        if (partner != server_.Id())
            GTEST_SKIP() << "PROGMAN is answered by process " << partner << ", not by the fixture " << server_.Id();
        savedList_ = IconList;
        IconList.items = icons_;
        IconList.count = 0;
    }
    void TearDown() override {
        if (!lock_.Held()) return;  // another test's PROGMAN: not ours to clean
        DisconnectProgramManager();
        UninitializeProgramManager();
        IconList = savedList_;
        server_.Stop();
        sandbox::RemoveTree(kFolder);
        lock_.Release();
    }
    // More arguments of the fixture server, after a blank.
    virtual std::string ServerOptions() const { return ""; }
    int32_t Add(const IconItem &icon) {
        records_.push_back(icon);
        icons_[IconList.count] = &records_.back();
        return IconList.count++;
    }

    helpers::SystemLock lock_;
    helpers::HelperProcess server_;
    ItemList<IconItem> savedList_{};
    IconItem *icons_[8] = {};
    std::vector<IconItem> records_ = std::vector<IconItem>();
};
}  // namespace

TEST_F(ProgramManagerWin, IconsAndGroupsRemoved) {
    records_.reserve(8);  // the list points into it
    int32_t editor = Add(Icon("Acme Tools", "Acme Editor", "C:\\ACME\\EDIT.EXE"));
    int32_t viewer = Add(Icon("Acme Tools", "Acme Viewer", "C:\\OLD\\VIEWER.EXE"));
    int32_t agent = Add(Icon("Startup", "Acme Agent", "C:\\ACME\\AGENT.EXE"));
    int32_t readme = Add(Icon("Acme Docs", "Read Me", "NOTEPAD.EXE C:\\ACME\\README.TXT"));
    int32_t missing = Add(Icon("Games", "Solitaire", "SOL.EXE"));

    ConnectProgramManager();
    EXPECT_EQ(Received(), std::vector<std::string>()) << "connecting only reads";

    RemoveProgramManagerIcon(editor);
    EXPECT_EQ(Received(), (std::vector<std::string>{
                              "[ShowGroup(Acme Tools,2)]", "[ShowGroup(Acme Tools,1)]", "[DeleteItem(Acme Editor)]"}))
        << "the same command line in another group is that group's item: it stays";

    size_t before = Received().size();
    RemoveProgramManagerIcon(editor);
    EXPECT_EQ(Received().size(), before) << "a second record for a removed item finds nothing";

    RemoveProgramManagerIcon(viewer);
    RemoveProgramManagerIcon(agent);
    RemoveProgramManagerIcon(readme);
    RemoveProgramManagerIcon(missing);
    RemoveProgramManagerIcon(editor);
    std::vector<std::string> all = Received();
    std::vector<std::string> rest(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "[ShowGroup(Acme Tools,2)]", "[ShowGroup(Acme Tools,1)]", "[DeleteItem(Acme Viewer)]",
                        "[DeleteGroup(Acme Tools)]",  // matched by group and name; the group is left empty
                        "[ShowGroup(StartUp,2)]", "[ShowGroup(StartUp,1)]", "[DeleteItem(Acme Agent)]",  // kept
                        "[ShowGroup(Acme Docs,2)]", "[ShowGroup(Acme Docs,1)]", "[DeleteItem(Read Me)]",
                        "[DeleteGroup(Acme Docs)]"}));
}

TEST_F(ProgramManagerWin, CommandsNeedAConversation) {
    SendProgramManagerCommand("[ShowGroup(Before,1)]");
    ConnectProgramManager();
    SendProgramManagerCommand("[ShowGroup(During,1)]");
    DisconnectProgramManager();
    SendProgramManagerCommand("[ShowGroup(After,1)]");
    RemoveProgramManagerIcon(0);  // no record at all: nothing happens
    RemoveProgramManagerIcon(-1);
    EXPECT_EQ(Received(), (std::vector<std::string>{"[ShowGroup(During,1)]"}));
}

TEST_F(ProgramManagerWin, ConnectingAgainAfterTheEnd) {
    records_.reserve(8);
    int32_t agent = Add(Icon("StartUp", "Acme Agent", ""));
    ConnectProgramManager();
    DisconnectProgramManager();
    UninitializeProgramManager();
    RemoveProgramManagerIcon(agent);
    EXPECT_EQ(Received(), std::vector<std::string>()) << "the group texts went with the instance";
    ConnectProgramManager();
    RemoveProgramManagerIcon(agent);
    EXPECT_EQ(Received().size(), 3u) << "a new instance fetches the groups again";
}

namespace {
// A shell that no longer has the group "Acme Docs": it will not show it.
class ProgramManagerWithoutAGroup : public ProgramManagerWin {
  protected:
    std::string ServerOptions() const override { return " \"Acme Docs\""; }
};
}  // namespace

// DeleteItem acts on the group the shell showed last: after a refused ShowGroup it would delete
// the item of that name in the group before. Nothing is deleted in a group that was not shown.
TEST_F(ProgramManagerWithoutAGroup, NothingDeletedInAGroupNotShown) {
    records_.reserve(8);
    int32_t editor = Add(Icon("Acme Tools", "Acme Editor", "C:\\ACME\\EDIT.EXE"));
    int32_t readme = Add(Icon("Acme Docs", "Read Me", "NOTEPAD.EXE C:\\ACME\\README.TXT"));
    ConnectProgramManager();
    RemoveProgramManagerIcon(editor);
    RemoveProgramManagerIcon(readme);
    EXPECT_EQ(Received(), (std::vector<std::string>{
                              "[ShowGroup(Acme Tools,2)]", "[ShowGroup(Acme Tools,1)]", "[DeleteItem(Acme Editor)]",
                              "[ShowGroup(Acme Docs,2)]", "[ShowGroup(Acme Docs,1)]"}));
}
