// The end of a run: the restart program written from the resource the program carries, its place in
// the Windows directory, and the restart prompt answered as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "base/runstate.h"
#include "shell/finish.h"
#include "shell/startup_state.h"
#include "test_folder.h"

namespace {

std::string FileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the run state the end of run reads and puts it back afterwards.
class EndOfRunState : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = runState;
        runState.instance = GetModuleHandleA(nullptr);  // the unit tests carry the program's resources
        runState.settingsPath = nullptr;                // every text built in
        runState.wizardWindow = nullptr;
    }
    void TearDown() override { runState = saved_; }
    RunState saved_;
};

}  // namespace

TEST_F(EndOfRunState, RestartProgramIsWrittenByteForByte) {
    TestFolder folder("RestartProgramIsWrittenByteForByte");
    const std::string built = FileBytes(std::string("Z:") + KU_RESTART_FILE);  // Wine's name of the Linux path
    ASSERT_GT(built.size(), 512u) << "the restart program was not built at " << KU_RESTART_FILE;

    std::string path = folder.Path("_MSRSTRT.EXE");
    ASSERT_TRUE(folder.Write("_MSRSTRT.EXE", std::string(built.size() * 2, 'x')));  // an older, longer file
    EXPECT_TRUE(WriteRestartProgram(path.c_str()));
    EXPECT_EQ(FileBytes(path), built) << "the written file differs from the built restart program";

    std::string nowhere = folder.Path("missing\\_MSRSTRT.EXE");
    EXPECT_FALSE(WriteRestartProgram(nowhere.c_str()));
    EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(EndOfRunState, RestartProgramLivesInTheWindowsDirectory) {
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    std::string expected = windows;
    if (expected.back() != '\\') expected += '\\';
    expected += "_MSRSTRT.EXE";
    char buffer[256];
    ASSERT_TRUE(RestartProgramPath(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, expected.c_str());
    char small[8];
    EXPECT_FALSE(RestartProgramPath(small, sizeof small)) << "a cut path was accepted: " << small;
}

namespace {

// What a user saw in the restart prompt, if any.
struct PromptSeen {
    std::atomic<bool> shown{false};
    std::atomic<bool> done{false};  // the prompt call returned: stop looking
    std::string caption, text;
};

// Answers the first message box of this process with button answer, until the call under test has
// returned; a box that should not have appeared is answered too, so that the test cannot hang.
std::thread AnswerPrompt(PromptSeen *seen, int answer) {
    DWORD pid = GetCurrentProcessId();
    return std::thread([seen, answer, pid] {
        for (int i = 0; i < 500 && !seen->done; i++) {
            HWND box = nullptr;
            while ((box = FindWindowExA(nullptr, box, "#32770", nullptr))) {
                DWORD owner = 0;
                GetWindowThreadProcessId(box, &owner);
                if (owner == pid && IsWindowVisible(box)) break;
            }
            if (box) {
                char text[1024] = "";
                GetWindowTextA(box, text, sizeof text);
                seen->caption = text;
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message box's text control
                seen->text = text;
                seen->shown = true;
                PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
                return;
            }
            Sleep(20);
        }
    });
}

}  // namespace

TEST_F(EndOfRunState, RestartPrompt) {
    const struct Case {
        const char *context;
        int32_t restartNeeded, silent;
        int answer;
        bool asked;
        int32_t restartAfter;
    } cases[] = {
        {"OK restarts", 1, 0, IDOK, true, 1},
        {"Cancel keeps the replacements for a later restart", 1, 0, IDCANCEL, true, 0},
        {"silent: restarts without asking", 1, 1, IDCANCEL, false, 1},
        {"no replacement waits: nothing to ask", 0, 0, IDOK, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        runState.restartNeeded = c.restartNeeded;
        runState.silent = c.silent;
        PromptSeen seen;
        std::thread answerer = AnswerPrompt(&seen, c.answer);
        AskToRestart();
        seen.done = true;
        answerer.join();
        EXPECT_EQ(seen.shown.load(), c.asked);
        if (c.asked) {
            EXPECT_EQ(seen.caption, "Uninstall");
            EXPECT_EQ(seen.text, "This uninstall must reboot your computer to replace files that were in-use. "
                                 "Press the OK button to reboot your computer.");
        }
        EXPECT_EQ(runState.restartNeeded, c.restartAfter);
    }
}

// An in-place run deletes its settings file (the program's path with the extension INI, here the
// test program's) only when it ended done: a cancelled or incomplete run keeps it for the run that
// finishes the job, as it keeps the program.
TEST_F(EndOfRunState, SettingsFileGoesOnlyAfterARunThatEndedDone) {
    char program[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    ASSERT_TRUE(n > 4 && n < sizeof program) << n;
    const std::string settings = std::string(program, n - 3) + "INI";
    const StartupState savedStartup = startup;
    struct {
        const char *context;
        int32_t cancelled, recordLeftUndone;
        bool kept;
    } cases[] = {
        {"cancelled", 1, 0, true},
        {"a record left undone", 0, 1, true},
        {"done", 0, 0, false},
    };
    for (const auto &c : cases) {
        {
            std::ofstream out(settings, std::ios::binary);
            out << "[Run]\r\n";
        }
        startup.inPlaceRun = 1;
        runState.cancelled = c.cancelled;
        runState.recordLeftUndone = c.recordLeftUndone;
        RemoveSelf();
        EXPECT_EQ(GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES, c.kept) << c.context;
    }
    DeleteFileA(settings.c_str());
    startup = savedStartup;
}
