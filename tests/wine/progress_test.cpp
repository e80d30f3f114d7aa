// The progress display and the shared-file prompt under Wine, in the machine's real SharedDLLs key:
// progress_run (fixtures/progress_run.cpp) walks its paths as the uninstall does, calling
// CheckSharedFile, ShowStatus and the done counter; the test answers each prompt as a user would
// (buttons, Esc, Enter), looks at the display mid-run and checks the counters afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "product.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

const char kWizardCaption[] = "Korvel Demo App Uninstall";
const Rgb kBlockColour{0, 0, 127};
const Rgb kBlack{0, 0, 0};


// The fixture run: its process and its result lines.
struct FixtureRun {
    Process process;
    std::string results;

    bool Start(const Sandbox &box, const std::string &options, const std::vector<std::string> &paths) {
        results = box.Path("results.txt");
        std::string tail = results + (options.empty() ? "" : " " + options);
        for (const std::string &path : paths) tail += " " + path;
        return process.Start(WindowsPath(KU_PROGRESS_RUN_FILE), tail, box.Dir());
    }
    std::vector<std::string> Results() const { return Lines(ReadTextFile(results)); }
    // Waits until the run has written count lines.
    bool WaitLines(size_t count) {
        return WaitUntil([&] { return Results().size() >= count; });
    }
    bool Ends() {
        DWORD code = 1;
        return process.WaitExit(kWaitMs, &code) && code == 0;
    }
    HWND WaitPrompt() { return WaitForSharedPrompt(process.Id()); }
};

bool Gone(HWND window) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

// Answers the prompt for path by pressing a button (id) or a key (key != 0).
void Answer(FixtureRun &run, const std::string &path, int id, WPARAM key, const char *screenshot = nullptr) {
    HWND prompt = run.WaitPrompt();
    ASSERT_NE(prompt, nullptr) << "no prompt for " << path;
    if (screenshot) {
        ASSERT_TRUE(run.process.WaitIdle());
        EXPECT_FALSE(CaptureScreen().Save(screenshot).empty());
    }
    EXPECT_TRUE(AnswerSharedPrompt(prompt, path, id, key)) << "the prompt for " << path << " stays";
}

class ProgressRun : public ::testing::Test {
protected:
    Sandbox box;
    SharedCounters counters;

    std::string File(const std::string &name) { return box.Path(name); }
};

TEST_F(ProgressRun, PromptLooksAsDesigned) {
    std::string path = File("LOOK.DLL");
    counters.SetNumber(path, REG_DWORD, 1);
    FixtureRun run;
    ASSERT_TRUE(run.Start(box, "", {path}));
    HWND prompt = run.WaitPrompt();
    ASSERT_NE(prompt, nullptr);

    std::string question = Msg(38);
    question.replace(question.find("%s"), 2, path);
    EXPECT_EQ(ItemText(prompt, IDC_DESCRIPTION), question + Msg(39));
    EXPECT_EQ(WindowText(prompt), "Remove Shared Component");
    EXPECT_EQ(ItemText(prompt, IDC_SHARED_YES), Msg(51));
    EXPECT_EQ(ItemText(prompt, IDC_SHARED_NO), Msg(52));
    EXPECT_EQ(ItemText(prompt, IDC_NEXT), Msg(53));
    LRESULT def = SendMessageA(prompt, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(def), DC_HASDEFID);
    EXPECT_EQ(LOWORD(def), IDC_NEXT) << "Enter presses No to All";

    // Centred on the screen, and widened: the buttons keep their places relative to the width.
    RECT rect;
    GetWindowRect(prompt, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    RECT yes, noToAll;
    GetWindowRect(GetDlgItem(prompt, IDC_SHARED_YES), &yes);
    GetWindowRect(GetDlgItem(prompt, IDC_NEXT), &noToAll);
    // In the template No to All starts at 145 units and Yes at 11, each 50 wide; a sixth wider in all.
    double unit = (yes.right - yes.left) / (50.0 * 7 / 6);
    EXPECT_NEAR((noToAll.left - yes.left) / unit, (145 - 11) * 7.0 / 6, 3.0);

    ASSERT_TRUE(run.process.WaitIdle());
    EXPECT_FALSE(CaptureWindow(prompt).Save("shared_prompt").empty());
    ASSERT_TRUE(PostClick(prompt, IDC_SHARED_NO));
    EXPECT_TRUE(Gone(prompt));
    ASSERT_TRUE(run.WaitLines(2));
    EXPECT_TRUE(run.Ends());
}

// The bar of a run paused after done of total records: blocks where they belong, none beyond.
void CheckBar(HWND wizard, int done, int total) {
    RECT frame;
    GetWindowRect(GetDlgItem(wizard, IDC_PROGRESS_FRAME), &frame);
    Picture shot = CaptureScreen();
    int left = frame.left + 1, top = frame.top + 1, right = frame.right - 1, bottom = frame.bottom - 1;
    int step = (bottom - top) * 2 / 3;
    int filled = (right - left) * done / total;
    ASSERT_GT(step, 3);
    int middle = (top + bottom) / 2;
    for (int block = 0; block * step < filled; block++) {
        int x = left + block * step;
        EXPECT_EQ(shot.At(x, middle), kBlockColour) << "block " << block << " left column";
        EXPECT_EQ(shot.At(x + step - 4, middle), kBlockColour) << "block " << block << " right column";
        EXPECT_EQ(shot.At(x, top + 1), kBlockColour) << "block " << block << " top row";
        EXPECT_EQ(shot.At(x, bottom - 2), kBlockColour) << "block " << block << " bottom row";
        EXPECT_NE(shot.At(x, top), kBlockColour) << "block " << block << ": one row free above";
        for (int gap = step - 3; gap < step; gap++)
            EXPECT_NE(shot.At(x + gap, middle), kBlockColour) << "gap after block " << block;
    }
    int blocks = (filled + step - 1) / step;
    for (int x = left + blocks * step; x < right; x++)
        EXPECT_NE(shot.At(x, middle), kBlockColour) << "column " << x - left << " beyond the blocks";
    // Without the 3-D control library the dialog draws the black frame itself.
    EXPECT_EQ(shot.At(frame.left, middle), kBlack);
    EXPECT_EQ(shot.At(frame.right - 1, middle), kBlack);
    EXPECT_EQ(shot.At((frame.left + frame.right) / 2, frame.top), kBlack);
}

TEST_F(ProgressRun, AnswersAsAUserGivesThem) {
    const std::vector<std::string> paths = {File("THREE.DLL"), File("YES.DLL"), File("NO.DLL"),  File("ESC.DLL"),
                                            File("ENTER.DLL"), File("AFTER.DLL"), File("ABSENT.DLL")};
    counters.SetText(paths[0], "3");
    counters.SetText(paths[1], "1");
    counters.SetNumber(paths[2], REG_DWORD, 1);
    counters.SetNumber(paths[3], REG_BINARY, 1);
    counters.SetNumber(paths[4], REG_DWORD, 1);
    counters.SetText(paths[5], " 1");
    counters.Track(paths[6]);

    FixtureRun run;
    ASSERT_TRUE(run.Start(box, "/PAUSE 3 " + box.Path("go"), paths));
    HWND wizard = WaitForWindow(run.process.Id(), "#32770", kWizardCaption);
    ASSERT_NE(wizard, nullptr);
    Answer(run, paths[1], IDC_SHARED_YES, 0, "shared_prompt_over_progress");
    Answer(run, paths[2], IDC_SHARED_NO, 0);

    // Mid-run: three of seven records done, the status line of the last one below the bar.
    ASSERT_TRUE(run.WaitLines(4));
    EXPECT_EQ(run.Results()[3], "paused");
    ASSERT_TRUE(run.process.WaitIdle());
    EXPECT_EQ(ItemText(wizard, IDC_DESCRIPTION),
              "Performing uninstall of the Korvel Demo App...\n\nPress the Cancel button to cancel the uninstall "
              "process and exit this program.");
    EXPECT_EQ(ItemText(wizard, IDC_SECOND_TEXT), "\r\n\r\nRemoving File:\r\n" + paths[2]);
    EXPECT_FALSE(ItemEnabled(wizard, IDC_NEXT));
    EXPECT_FALSE(ItemEnabled(wizard, IDC_BACK));
    EXPECT_TRUE(ItemEnabled(wizard, IDC_CANCEL_BUTTON));
    EXPECT_FALSE(ItemShown(wizard, IDC_PROGRESS_FRAME)) << "no 3-D control library: the frame stays hidden";
    CheckBar(wizard, 3, 7);
    EXPECT_FALSE(CaptureWindow(wizard).Save("progress_midrun").empty());
    ASSERT_TRUE(box.Write("go", "go"));

    Answer(run, paths[3], 0, VK_ESCAPE);
    Answer(run, paths[4], 0, VK_RETURN);
    ASSERT_TRUE(run.WaitLines(9)) << "the run stopped after " << run.Results().size() << " lines";
    EXPECT_TRUE(run.Ends());

    const std::vector<std::string> expected = {"1 1", "2 1", "1 1", "paused", "1 1",
                                               "1 1", "1 1", "0 1", "end finished"};
    EXPECT_EQ(run.Results(), expected) << "result and focus in the wizard, per path";
    EXPECT_EQ(SharedCounters::Describe(paths[0]), "dword:2") << "3 as text is lowered to the number 2";
    for (int i = 1; i <= 5; i++) EXPECT_EQ(SharedCounters::Describe(paths[i]), "absent") << paths[i];
    EXPECT_EQ(SharedCounters::Describe(paths[6]), "absent") << "nothing is created";
}

// A click on Cancel during the run is answered, whether the status lines pause as designed (the
// display's pump) or wait for nothing with "Status Pause=0" (each still dispatches what is waiting,
// and the display repaints); later status lines still run, with the display hidden.
TEST_F(ProgressRun, CancelAnswersDuringTheRun) {
    const struct Case {
        const char *context;  // the pump that must deliver the click
        const char *settings;  // the settings file's text; none when empty
        size_t linesBefore;   // result lines written before the click
        bool releasePause;    // the test ends the fixture's pause itself
        std::vector<std::string> expected;
    } cases[] = {
        {"the display's pump", "", 2, true, {"0 1", "paused", "0 0", "end cancelled"}},
        {"the status lines' pump", "[Settings]\r\nStatus Pause=0\r\n", 3, false,
         {"status pause 0", "0 1", "paused", "0 0", "end cancelled"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        const std::vector<std::string> paths = {File("C1.DLL"), File("C2.DLL")};
        counters.Track(paths[0]);
        counters.Track(paths[1]);
        DeleteFileA(box.Path("go").c_str());  // each case starts with the pause held and no results
        DeleteFileA(box.Path("results.txt").c_str());
        std::string options = "/PAUSE 1 " + box.Path("go");
        if (c.settings[0]) {
            ASSERT_TRUE(box.Write("NOPAUSE.INI", c.settings));
            options = "/SETTINGS " + box.Path("NOPAUSE.INI") + " " + options;
        }
        FixtureRun run;
        ASSERT_TRUE(run.Start(box, options, paths));
        HWND wizard = WaitForWindow(run.process.Id(), "#32770", kWizardCaption);
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(run.WaitLines(c.linesBefore));
        if (c.linesBefore > 2) {
            EXPECT_NE(ItemText(wizard, IDC_SECOND_TEXT).find(paths[0]), std::string::npos)
                << "the status line of the first file: " << ItemText(wizard, IDC_SECOND_TEXT);
        }
        ASSERT_TRUE(CancelAndConfirm(wizard, run.process.Id())) << "the click reached the wizard through " << c.context;
        EXPECT_TRUE(Gone(wizard)) << "a confirmed Cancel hides the display";
        if (c.releasePause) {
            ASSERT_TRUE(box.Write("go", "go"));
        }
        EXPECT_TRUE(run.Ends());
        EXPECT_EQ(run.Results(), c.expected);
    }
}

TEST_F(ProgressRun, NoToAllAsksNothingMore) {
    const std::vector<std::string> paths = {File("FIRST.DLL"), File("TWO.DLL"), File("SECOND.DLL")};
    counters.SetNumber(paths[0], REG_DWORD, 1);
    counters.SetNumber(paths[1], REG_DWORD, 2);
    counters.SetText(paths[2], "1");
    FixtureRun run;
    ASSERT_TRUE(run.Start(box, "", paths));
    Answer(run, paths[0], IDC_NEXT, 0);
    ASSERT_TRUE(run.WaitLines(4));
    EXPECT_TRUE(run.Ends());
    const std::vector<std::string> expected = {"1 1", "1 1", "1 1", "end finished"};
    EXPECT_EQ(run.Results(), expected);
    EXPECT_EQ(SharedCounters::Describe(paths[0]), "absent");
    EXPECT_EQ(SharedCounters::Describe(paths[1]), "dword:1");
    EXPECT_EQ(SharedCounters::Describe(paths[2]), "absent") << "its last use is removed without a question";
}

TEST_F(ProgressRun, SilentRunNeverAsks) {
    const std::vector<std::string> paths = {File("ONE.DLL"), File("FOUR.DLL")};
    counters.SetText(paths[0], "1");
    counters.SetNumber(paths[1], REG_BINARY, 4);
    FixtureRun run;
    ASSERT_TRUE(run.Start(box, "/S", paths));
    EXPECT_TRUE(run.Ends());
    const std::vector<std::string> expected = {"1 0", "1 0", "end finished"};
    EXPECT_EQ(run.Results(), expected);
    EXPECT_EQ(SharedCounters::Describe(paths[0]), "absent");
    EXPECT_EQ(SharedCounters::Describe(paths[1]), "dword:3");
    for (HWND window : TopLevelWindows(run.process.Id()))
        ADD_FAILURE() << "a window is left: " << WindowText(window);
}

TEST_F(ProgressRun, OldSystemKeepsNoCounters) {
    WineAppSettings app("progress_run.exe");
    ASSERT_TRUE(app.Version("nt351"));
    const std::vector<std::string> paths = {File("OLD1.DLL"), File("OLD3.DLL")};
    counters.SetText(paths[0], "1");
    counters.SetNumber(paths[1], REG_DWORD, 3);
    FixtureRun run;
    ASSERT_TRUE(run.Start(box, "", paths));
    ASSERT_TRUE(run.WaitLines(3));
    EXPECT_TRUE(run.Ends());
    const std::vector<std::string> expected = {"0 1", "0 1", "end finished"};
    EXPECT_EQ(run.Results(), expected);
    EXPECT_EQ(SharedCounters::Describe(paths[0]), "sz:1") << "the registry is not consulted";
    EXPECT_EQ(SharedCounters::Describe(paths[1]), "dword:3");
}

}  // namespace
