// The database engine's registration against Wine's registry, with a fixture window of the
// engine server's class and the prompt answered as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/dbengine.h"
#include "engine_sandbox.h"
#include "helper_process.h"
#include "system_lock.h"

namespace {
// SetUp and TearDown delete this whole tree, so the fixture's lock must keep other tests off it.
constexpr char kParent[] = "Software\\Borland";
constexpr char kEngine[] = "Software\\Borland\\Database Engine";
constexpr char kLibrary[] = "Software\\Borland\\BLW32";
constexpr char kServerRunning[] =
    "The local interbase server must be stopped before BDE can be uninstalled. Please shutdown the interbase "
    "server and press the Retry button.";

// An ASSERT in a void helper returns only from the helper. The calling test carries on, and its
// own checks then fail.
void SetValue(const std::string &key, const std::string &name, DWORD type, const std::string &data) {
    HKEY created;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS)
        << key;
    EXPECT_EQ(RegSetValueExA(created, name.c_str(), 0, type, reinterpret_cast<const BYTE *>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS)
        << key << " " << name;
    RegCloseKey(created);
}

bool KeyExists(const char *key) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// The type and bytes of UseCount, or "missing".
std::string UseCount() {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEngine, 0, KEY_READ, &opened) != ERROR_SUCCESS) return "missing key";
    char data[256];
    DWORD size = sizeof data;
    DWORD type = 0;
    LONG result = RegQueryValueExA(opened, "UseCount", nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return "missing";
    // REG_SZ is type 1 and REG_BINARY is 3, and the bytes include a string's terminator, so a
    // string count of 2 reads "1:2" followed by a NUL.
    return std::to_string(type) + ":" + std::string(data, size);
}

// An engine registered for the tests: UseCount as given (none when type is REG_NONE), a subkey
// with a value in the engine's key and a value in BLW32.
void RegisterEngine(DWORD type, const std::string &data) {
    if (type != REG_NONE) SetValue(kEngine, "UseCount", type, data);
    SetValue(std::string(kEngine) + "\\Settings\\SYSTEM\\INIT", "VERSION", REG_SZ, std::string("4.0\0", 4));
    SetValue(kLibrary, "DLLPATH", REG_SZ, std::string("C:\\BDE\0", 7));
}

// Answers the prompts of this process as they come, one step each: a step may act first (such as
// stopping the server) and gives the button to press. Texts and captions are kept.
class PromptAnswerer {
  public:
    // The thread starts in the body, after every member is built, and begins looking for a prompt
    // at once. The answerer must therefore exist before the call that prompts.
    explicit PromptAnswerer(std::vector<std::function<int()>> steps) : steps_(std::move(steps)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~PromptAnswerer() { Finish(); }
    // Called once the prompting call has returned: no further prompt can come.
    void Finish() {
        // This stops the thread's search for a next prompt, and join then waits for any step under
        // way. Texts and captions are only complete once this join has returned.
        finished_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Written by the answering thread; read them only after Finish.
    std::vector<std::string> texts;
    std::vector<std::string> captions;

  private:
    // A visible dialog box of this process: the prompt.
    static BOOL CALLBACK IsPrompt(HWND window, LPARAM context) {
        // This is an EnumWindows callback. Returning FALSE stops the enumeration at the first
        // visible window of this process whose class is the system dialog class, and stores that
        // window through context.
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char name[32];
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !GetClassNameA(window, name, sizeof name) ||
            strcmp(name, "#32770") != 0)
            return TRUE;
        *reinterpret_cast<HWND *>(context) = window;
        return FALSE;
    }
    static HWND FindPrompt() {
        HWND found = nullptr;
        EnumWindows(IsPrompt, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    void Run() {
        for (const std::function<int()> &step : steps_) {
            HWND prompt = nullptr;
            // Up to 400 looks, 50 ms apart, for 20 seconds in all; the search ends early once
            // Finish has been called.
            for (int i = 0; i < 400 && !prompt && !finished_; i++, Sleep(50)) prompt = FindPrompt();
            if (!prompt) return;  // the test sees the missing prompt in its counts
            char text[1024] = "";
            char caption[256] = "";
            // A message box shows its text in a static control with id 0xFFFF.
            GetDlgItemTextA(prompt, 0xFFFF, text, sizeof text);
            GetWindowTextA(prompt, caption, sizeof caption);
            texts.push_back(text);
            captions.push_back(caption);
            // The step runs first, so its action, such as stopping the server, is done before the
            // button is pressed. A posted WM_COMMAND carrying the button id acts as pressing that
            // button.
            PostMessageA(prompt, WM_COMMAND, static_cast<WPARAM>(step()), 0);
            // Waits up to 10 seconds for the box to close, so the next search does not find this
            // same box again.
            for (int i = 0; i < 200 && IsWindow(prompt); i++) Sleep(50);
        }
    }
    std::vector<std::function<int()>> steps_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// Each test holds a system-wide lock over the engine's keys and starts with the parent key tree
// removed.
class DatabaseEngineWin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Acquire("database-engine")) << "another test keeps the engine's keys";
        sandbox::DeleteKeyTree(HKEY_LOCAL_MACHINE, kParent);
    }
    void TearDown() override {
        // Without the lock, SetUp failed and the keys may be in use elsewhere, so they are left
        // alone.
        if (!lock_.Held()) return;  // the keys are another test's
        sandbox::DeleteKeyTree(HKEY_LOCAL_MACHINE, kParent);
        lock_.Release();
    }
    helpers::SystemLock lock_;
};
}  // namespace

TEST_F(DatabaseEngineWin, NotRegistered) {
    EXPECT_EQ(RemoveDatabaseEngine(), 0);
    EXPECT_FALSE(KeyExists(kParent)) << "nothing is made";
}

// A count above 1 is lowered and written back as a string, whatever form it had: DWORD 2 becomes
// "1". A count of 0, unreadable text, a binary value of the wrong size and a missing count are all
// left as they are. In every row the engine's subkey and the library key remain.
TEST_F(DatabaseEngineWin, OtherUsersRemain) {
    struct Case {
        const char *context;
        DWORD type;
        std::string data;
        std::string after;
    } cases[] = {
        {"string 3 becomes string 2", REG_SZ, std::string("3\0", 2), "1:2" + std::string(1, '\0')},
        {"DWORD 2 becomes string 1", REG_DWORD, std::string("\x02\0\0\0", 4), "1:1" + std::string(1, '\0')},
        {"4-byte binary 11 becomes string 10", REG_BINARY, std::string("\x0b\0\0\0", 4), "1:10" + std::string(1, '\0')},
        {"string 0 stays", REG_SZ, std::string("0\0", 2), "1:0" + std::string(1, '\0')},
        {"unreadable text stays", REG_SZ, std::string("many\0", 5), "1:many" + std::string(1, '\0')},
        {"2-byte binary stays", REG_BINARY, std::string("\x01\0", 2), "3:" + std::string("\x01\0", 2)},
        {"no UseCount", REG_NONE, "", "missing"},
    };
    for (const Case &c : cases) {
        // Each row starts from a fresh registration.
        sandbox::DeleteKeyTree(HKEY_LOCAL_MACHINE, kParent);
        RegisterEngine(c.type, c.data);
        EXPECT_EQ(RemoveDatabaseEngine(), 0) << c.context;
        EXPECT_EQ(UseCount(), c.after) << c.context;
        EXPECT_TRUE(KeyExists(kLibrary)) << c.context;
        EXPECT_TRUE(KeyExists("Software\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT")) << c.context;
    }
}

// A count of 1 means the last user is leaving, so the engine's key and the library key are
// removed.
TEST_F(DatabaseEngineWin, LastUserRemovesTheRegistration) {
    RegisterEngine(REG_SZ, std::string("1\0", 2));
    EXPECT_EQ(RemoveDatabaseEngine(), 0);
    EXPECT_FALSE(KeyExists(kEngine));
    EXPECT_FALSE(KeyExists(kLibrary));
    EXPECT_FALSE(KeyExists(kParent)) << "left empty, the parent goes too";
}

// The parent stays while it holds anything else: another subkey, a value, or a value whose name is
// 300 characters long.
TEST_F(DatabaseEngineWin, ParentKeptForOthers) {
    struct Case {
        const char *context;
        std::function<void()> add;
    } cases[] = {
        {"another product's key", [] { SetValue("Software\\Borland\\Delphi\\4.0", "RootDir", REG_SZ, "C:\\D"); }},
        {"a value", [] { SetValue(kParent, "Owner", REG_SZ, std::string("x\0", 2)); }},
        {"a value whose name is longer than 255 characters",
         [] { SetValue(kParent, std::string(300, 'v'), REG_SZ, std::string("x\0", 2)); }},
    };
    for (const Case &c : cases) {
        sandbox::DeleteKeyTree(HKEY_LOCAL_MACHINE, kParent);
        RegisterEngine(REG_DWORD, std::string("\x01\0\0\0", 4));
        c.add();
        EXPECT_EQ(RemoveDatabaseEngine(), 0) << c.context;
        EXPECT_FALSE(KeyExists(kEngine)) << c.context;
        EXPECT_FALSE(KeyExists(kLibrary)) << c.context;
        EXPECT_TRUE(KeyExists(kParent)) << c.context;
    }
}

// A helper process opens a window of the server's class, which makes RemoveDatabaseEngine prompt.
// The count of 1 makes every removal that goes ahead the last user's.
class DatabaseServerWin : public DatabaseEngineWin {
  protected:
    void SetUp() override {
        DatabaseEngineWin::SetUp();
        // A real server window could not be told apart from the fixture's, so the test does not
        // run.
        if (FindWindowA("IB_Server", nullptr)) GTEST_SKIP() << "a database server window is already open";
        ASSERT_TRUE(server_.Start("ib_server_window.exe", "")) << "fixture window";
        ASSERT_TRUE(FindWindowA("IB_Server", nullptr));
        RegisterEngine(REG_SZ, std::string("1\0", 2));
    }
    void TearDown() override {
        server_.Stop();  // before the lock goes, so that the next test finds no server window
        DatabaseEngineWin::TearDown();
    }
    // Closes the fixture window as the user would stop the server, and waits until it is gone.
    void StopServer() {
        // WM_CLOSE is posted rather than sent, so this does not block on the helper's window.
        // WaitForExit then waits for the helper to end.
        if (HWND window = FindWindowA("IB_Server", nullptr)) PostMessageA(window, WM_CLOSE, 0, 0);
        server_.WaitForExit(10000);
    }
    helpers::HelperProcess server_;
};

// Abort makes the call return 1 after one prompt captioned "Uninstall", and every key is left in
// place.
TEST_F(DatabaseServerWin, AbortEndsTheUninstall) {
    PromptAnswerer answerer({[] { return IDABORT; }});
    int result = RemoveDatabaseEngine();
    // The prompting call has returned, so the answerer is stopped and joined before its texts are
    // read.
    answerer.Finish();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], kServerRunning);
    EXPECT_EQ(answerer.captions[0], "Uninstall");
    EXPECT_EQ(UseCount(), "1:1" + std::string(1, '\0')) << "nothing of the engine is removed";
    EXPECT_TRUE(KeyExists(kLibrary));
}

// While the server window stays open, each Retry brings the prompt back. Ignore on the third
// prompt removes the registration anyway.
TEST_F(DatabaseServerWin, RetryAsksAgainWhileTheServerRuns) {
    PromptAnswerer answerer({[] { return IDRETRY; }, [] { return IDRETRY; }, [] { return IDIGNORE; }});
    int result = RemoveDatabaseEngine();
    answerer.Finish();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(answerer.texts.size(), 3u);
    EXPECT_FALSE(KeyExists(kEngine)) << "Ignore removes the registration although the server runs";
    EXPECT_FALSE(KeyExists(kLibrary));
    EXPECT_TRUE(FindWindowA("IB_Server", nullptr));
}

TEST_F(DatabaseServerWin, RetryAfterTheServerStopped) {
    // The first answer closes the server before pressing Retry, so the next check finds no window
    // and the removal goes on. The Abort step would make the result 1, so a result of 0 with one
    // text proves no second prompt came.
    PromptAnswerer answerer({[this] {
                                 StopServer();
                                 return IDRETRY;
                             },
                             [] { return IDABORT; }});  // a second prompt would be wrong
    int result = RemoveDatabaseEngine();
    // Finish also ends the thread's search for that second prompt, which would otherwise go on for
    // 20 seconds.
    answerer.Finish();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(answerer.texts.size(), 1u);
    EXPECT_FALSE(KeyExists(kEngine));
    EXPECT_FALSE(KeyExists(kLibrary));
    EXPECT_FALSE(KeyExists(kParent));
}
