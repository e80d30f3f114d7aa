// The progress display in-process: the painting of the bar, the switch into progress mode, the
// status line and the timed wait; and the shared-file prompt's dialog as its procedure sets it up.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "base/runstate.h"
#include "base/text.h"
#include "log/model.h"
#include "shell/background.h"
#include "ui/dialog_ids.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "ui/progress_paint.h"
#include "ui/shared_prompt.h"
#include "ui/widen.h"
#include "ui/wizard.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLUE = RGB(0, 0, 127);
constexpr COLORREF BLACK = RGB(0, 0, 0);

// A white 24-bit picture to paint into.
class Canvas {
public:
    Canvas(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the section top-down, so row 0 is the top and GetPixel reads the
        // same coordinates that were painted.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void *bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The DC's own bitmap is kept so the destructor can select it back first, because a bitmap
        // still selected into a DC is not freed by DeleteObject.
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// COLORREF holds red in its low byte, so BLUE prints as 7f0000; hex strings let a failure show
// both colours readably.
std::string Hex(COLORREF c) {
    char text[16];
    snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(c));
    return text;
}

TEST(ProgressPaint, BlocksOfTheTwentyPixelBar) {
    Canvas canvas(140, 40);
    const RECT bar{10, 10, 110, 30};  // 100 wide, 20 high: step 13, blocks 10 wide
    // Done 1 of 2 over 100 pixels fills 50, and 50 / 13 rounded up gives 4 blocks starting at 10,
    // 23, 36 and 49, each 10 wide; the last argument false stands for no 3-D control library, so a
    // black frame is drawn.
    PaintProgress(canvas.Dc(), bar, 1, 2, false);
    // Half done: 50 pixels filled, so four blocks, the fourth from 49 to 58.
    const struct {
        int x;
        COLORREF colour;
        const char *context;
    } columns[] = {
        {10, BLUE, "first block, left edge"},
        {19, BLUE, "first block, right edge"},
        {20, WHITE, "first gap"},
        {22, WHITE, "first gap, last column"},
        {23, BLUE, "second block"},
        {49, BLUE, "fourth block"},
        {58, BLUE, "fourth block, right edge"},
        {59, WHITE, "after the fourth block"},
        {62, WHITE, "no fifth block"},
        {100, WHITE, "empty end"},
    };
    for (const auto &c : columns) {
        EXPECT_EQ(Hex(canvas.At(c.x, 20)), Hex(c.colour)) << c.context << " at x " << c.x;
    }
    // Vertically, blocks run from one row below the rectangle's top to two rows above its bottom:
    // rows 11 to 28 of the range 10 to 30.
    EXPECT_EQ(Hex(canvas.At(10, 10)), Hex(WHITE)) << "the row below the top stays free";
    EXPECT_EQ(Hex(canvas.At(10, 11)), Hex(BLUE)) << "blocks start one row down";
    EXPECT_EQ(Hex(canvas.At(10, 28)), Hex(BLUE)) << "and end one row up";
    EXPECT_EQ(Hex(canvas.At(10, 29)), Hex(WHITE));
    // Without the 3-D control library, the frame around the bar is black.
    for (POINT p : {POINT{9, 20}, POINT{110, 20}, POINT{60, 9}, POINT{60, 30}, POINT{9, 9}, POINT{110, 30}})
        EXPECT_EQ(Hex(canvas.At(p.x, p.y)), Hex(BLACK)) << "frame at " << p.x << "," << p.y;
    EXPECT_EQ(Hex(canvas.At(8, 20)), Hex(WHITE)) << "one pixel of frame";
}

TEST(ProgressPaint, FullBarStaysInsideItsFrame) {
    Canvas canvas(140, 40);
    const RECT bar{10, 10, 110, 30};
    // Three of three fills all 100 pixels in 8 blocks; the eighth starts at 10 + 7 × 13 = 101 and
    // would end at 111, but stops before 110, the frame's column.
    PaintProgress(canvas.Dc(), bar, 3, 3, true);
    EXPECT_EQ(Hex(canvas.At(101, 20)), Hex(BLUE)) << "the eighth block begins at 101";
    EXPECT_EQ(Hex(canvas.At(109, 20)), Hex(BLUE)) << "and fills up to the frame";
    EXPECT_EQ(Hex(canvas.At(110, 20)), Hex(WHITE)) << "the frame's column is not painted over";
    // With the library flag set no black frame is painted, so the column left of the bar stays
    // white.
    EXPECT_EQ(Hex(canvas.At(9, 20)), Hex(WHITE)) << "the 3-D control library draws the frame: no black frame";
}

TEST(ProgressPaint, NothingCountedAndTooLowBarsShowNoBlocks) {
    const struct {
        const char *context;
        RECT bar;
        int32_t done, total;
    } cases[] = {
        {"nothing counted", {10, 10, 110, 30}, 0, 1},
        {"one pixel high: step 0", {10, 10, 110, 11}, 5, 5},
        {"four pixels high: blocks of no width", {10, 10, 110, 14}, 5, 5},
        {"no height at all", {10, 10, 110, 10}, 5, 5},
    };
    for (const auto &c : cases) {
        Canvas canvas(140, 40);
        // Passing true keeps the frame away, so any pixel that is not white comes from a block; a
        // step of 0 must not make the block loop run forever.
        PaintProgress(canvas.Dc(), c.bar, c.done, c.total, true);  // returns: no endless loop
        for (int x = 0; x < 140; x++)
            for (int y = 0; y < 40; y++)
                if (canvas.At(x, y) != WHITE) {
                    ADD_FAILURE() << c.context << ": painted at " << x << "," << y << ": " << Hex(canvas.At(x, y));
                    // Moving x past the end and breaking leaves both loops, so each case reports
                    // at most its first painted pixel.
                    x = 140;
                    break;
                }
    }
}

// A wizard in progress mode over a hidden background window that receives the wait timer.
class ProgressDisplay : public ::testing::Test {
protected:
    HWND dialog = nullptr;

    // The run, wizard and progress states are globals read and written by the code under test, so
    // each test starts them from defaults and sets only what it needs.
    void SetUp() override {
        ASSERT_TRUE(AllocateItemModel());
        CopyText(logHeader.productTitle, 256, "Korvel App");
        wizardState = WizardState{};
        progressState = ProgressState{};
        runState = RunState{};
        runState.instance = GetModuleHandleA(nullptr);
        runState.newShell = 1;
        runState.silent = 1;  // keeps the background window hidden
        runState.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        runState.screenHeight = GetSystemMetrics(SM_CYSCREEN);
        // TearDown unregisters kMainWindowClass, so each test registers it anew here before the
        // background window is made.
        ASSERT_NE(RegisterMainClass(runState.instance), 0);
        ASSERT_EQ(CreateMainWindow(runState.instance), 1);
        SetWindowTextA(runState.mainWindow, "Korvel App Uninstall");
    }

    // Destroying the windows and then draining the queue leaves no posted or timer message behind,
    // since later tests assert that the queue is empty.
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        DestroyWindow(runState.mainWindow);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        UnregisterClassA(kMainWindowClass, runState.instance);
        if (dialogFont) DeleteObject(dialogFont);
        dialogFont = nullptr;
        FreeItemModel();
        runState = RunState{};
        wizardState = WizardState{};
        progressState = ProgressState{};
    }

    // Automatic method on the finish page is the wizard state these tests begin progress from; the
    // dialog is modeless and its owner is the hidden background window.
    void CreateWizard() {
        wizardState.method = METHOD_AUTOMATIC;
        wizardState.page = PAGE_FINISH;
        dialog = CreateDialogParamA(runState.instance, MAKEINTRESOURCEA(DLG_WIZARD), runState.mainWindow, ItemDlg, 0);
        ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
    }

    std::string Text(int id) {
        char text[1024];
        memset(text, 0xbd, sizeof text);
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    bool Shown(int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
};

TEST_F(ProgressDisplay, BeginProgressTurnsTheWizardIntoTheDisplay) {
    CreateWizard();
    std::string secondText = Text(IDC_SECOND_TEXT);
    BeginProgress();
    EXPECT_EQ(progressState.progressMode, 1);
    EXPECT_EQ(Text(IDC_DESCRIPTION),
              "Performing uninstall of the Korvel App...\n\nPress the Cancel button to cancel the uninstall "
              "process and exit this program.");
    EXPECT_FALSE(Enabled(IDC_NEXT));
    EXPECT_FALSE(Enabled(IDC_BACK));
    EXPECT_TRUE(Enabled(IDC_CANCEL_BUTTON));
    EXPECT_FALSE(Shown(IDC_PROGRESS_FRAME)) << "without the 3-D control library the frame stays hidden";
    EXPECT_EQ(Text(IDC_SECOND_TEXT), secondText) << "left as the finish page had it";
}

TEST_F(ProgressDisplay, FrameShownWithTheLibraryKeepsTheBlocksVisible) {
    // Setting ctl3dRegistered before the wizard exists is what makes BeginProgress show the frame
    // control here.
    runState.ctl3dRegistered = 1;
    CreateWizard();
    ShowWindow(dialog, SW_SHOW);
    // Two of two fills the whole bar, so a pixel two columns in from its left lies inside the
    // first block.
    progressState.total = 2;
    progressState.done = 2;
    BeginProgress();
    HWND frame = GetDlgItem(dialog, IDC_PROGRESS_FRAME);
    EXPECT_TRUE(IsWindowVisible(frame));
    ShowStatus("Removing File:\r\nC:\\APP\\A.DLL");
    // Invalidating every child with an immediate update makes the frame control paint too, so the
    // pixel read afterwards shows which of the two drew last.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Whatever the frame control draws, the dialog's blocks must still show inside it.
    RECT bar = progressBar;
    HDC dc = GetDC(dialog);
    COLORREF inside = GetPixel(dc, bar.left + 2, (bar.top + bar.bottom) / 2);
    ReleaseDC(dialog, dc);
    // GetPixel gives CLR_INVALID where the window's pixels are not readable, and the check would
    // then say nothing about the blocks.
    if (inside == CLR_INVALID) GTEST_SKIP() << "the window's pixels cannot be read here";
    EXPECT_EQ(Hex(inside), Hex(BLUE));
}

TEST_F(ProgressDisplay, StatusLineAndRepaint) {
    CreateWizard();
    BeginProgress();
    ShowStatus("Removing File:\r\nC:\\APP\\A.DLL");
    EXPECT_EQ(Text(IDC_SECOND_TEXT), "\r\n\r\nRemoving File:\r\nC:\\APP\\A.DLL");
    ShowStatus(nullptr);
    EXPECT_EQ(Text(IDC_SECOND_TEXT), "\r\n\r\nRemoving File:\r\nC:\\APP\\A.DLL") << "no text: the line stays";
    // waitPending back at 0 shows that ShowStatus finished its wait before returning instead of
    // leaving it open.
    EXPECT_EQ(runState.waitPending, 0);
}

TEST_F(ProgressDisplay, SilentRunOnlyPumps) {
    // No wizard dialog exists, yet progress mode is still entered and ShowStatus still waits and
    // dispatches.
    BeginProgress();  // no wizard
    EXPECT_EQ(progressState.progressMode, 1);
    // A message posted before the status must be gone afterwards, showing that the wait dispatched
    // the queue and did not only sleep.
    PostMessageA(runState.mainWindow, WM_NULL, 0, 0);
    DWORD before = GetTickCount();
    ShowStatus("Removing File:\r\nC:\\APP\\A.DLL");
    DWORD waited = GetTickCount() - before;
    EXPECT_GE(waited, 9u) << "lasts until its 10-ms timer";
    EXPECT_LT(waited, 2000u);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) << "the waiting message was dispatched";
}

TEST_F(ProgressDisplay, WaitOfZeroDispatchesWhatIsWaitingWithoutATimer) {
    PostMessageA(runState.mainWindow, WM_NULL, 0, 0);
    // waitPending is set by hand as if a wait were under way, so the test sees that a zero wait
    // clears it.
    runState.waitPending = 1;
    DWORD before = GetTickCount();
    WaitWithMessages(0);
    EXPECT_LT(GetTickCount() - before, 500u);
    EXPECT_EQ(runState.waitPending, 0);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    // No timer was started: nothing arrives later either.
    Sleep(50);
    // Only timer messages for the background window are looked at, after 50 ms, longer than a
    // 10-ms timer would take to fire.
    EXPECT_FALSE(PeekMessageA(&message, runState.mainWindow, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

// With a status pause of 0 (the settings file's Status Pause=0) a status line still sets its text,
// repaints the bar and dispatches every waiting message, but starts no timer and waits for nothing.
TEST_F(ProgressDisplay, StatusLineWithoutAPauseStillRepaintsAndDispatches) {
    runState.statusPause = 0;
    CreateWizard();
    ShowWindow(dialog, SW_SHOW);
    BeginProgress();
    // UpdateWindow clears the dialog's pending paint first, so any update region found after
    // ShowStatus comes from the status line.
    UpdateWindow(dialog);
    PostMessageA(runState.mainWindow, WM_NULL, 0, 0);
    PostMessageA(dialog, WM_NULL, 0, 0);
    ShowStatus("Removing File:\r\nC:\\APP\\B.DLL");
    EXPECT_EQ(Text(IDC_SECOND_TEXT), "\r\n\r\nRemoving File:\r\nC:\\APP\\B.DLL");
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) << "left waiting: " << message.message;
    RECT pending{};
    // GetUpdateRect returning false means nothing is left invalid: the repaint happened inside
    // ShowStatus instead of being left for later.
    EXPECT_FALSE(GetUpdateRect(dialog, &pending, FALSE))
        << "the bar is not repainted: " << pending.left << "," << pending.top << " " << pending.right << ","
        << pending.bottom;
    EXPECT_EQ(runState.waitPending, 0);
    Sleep(50);
    EXPECT_FALSE(PeekMessageA(&message, runState.mainWindow, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "a timer was set";
}

// Lines without a pause may come every few microseconds: each one repaints the display, and the
// messages that wait are still taken while the lines keep coming (at most a dispatch interval late).
TEST_F(ProgressDisplay, LinesWithoutAPauseEachRepaintAndStillTakeWaitingMessages) {
    runState.statusPause = 0;
    CreateWizard();
    ShowWindow(dialog, SW_SHOW);
    BeginProgress();
    ShowStatus("Removing File:\r\nC:\\APP\\A.DLL");
    PostMessageA(runState.mainWindow, WM_NULL, 0, 0);
    DWORD posted = GetTickCount();
    bool taken = false;
    // Status lines go out back to back until the posted WM_NULL is gone or 2 seconds pass; each
    // must set its own text and leave nothing to paint.
    for (int line = 1; !taken && GetTickCount() - posted < 2000; line++) {
        std::string text = "Removing File:\r\nC:\\APP\\F" + std::to_string(line) + ".DLL";
        ShowStatus(text.c_str());
        ASSERT_EQ(Text(IDC_SECOND_TEXT), "\r\n\r\n" + text);
        RECT pending{};
        ASSERT_FALSE(GetUpdateRect(dialog, &pending, FALSE)) << "line " << line << " is not painted";
        MSG message;
        // Filtering WM_NULL on the background window looks only at the posted message; its absence
        // means it was dispatched.
        taken = !PeekMessageA(&message, runState.mainWindow, WM_NULL, WM_NULL, PM_NOREMOVE);
    }
    EXPECT_TRUE(taken) << "the message still waits after 2 s of status lines";
    EXPECT_EQ(runState.waitPending, 0);
}

TEST_F(ProgressDisplay, SharedPromptDialog) {
    HWND prompt = CreateDialogParamA(runState.instance, MAKEINTRESOURCEA(DLG_SHARED_FILE), runState.mainWindow,
                                     SharedDlg, reinterpret_cast<LPARAM>("The prompt text"));
    ASSERT_NE(prompt, nullptr) << "error " << GetLastError();
    char text[256];
    GetWindowTextA(prompt, text, sizeof text);
    EXPECT_STREQ(text, "Remove Shared Component");
    const struct {
        int id;
        const char *text;
        // Kept as x, y, width, height so that MapDialogRect turns the width into pixels in place
        // of a right edge.
        RECT units;  // the template's x, y, width, height
    } controls[] = {
        {IDC_DESCRIPTION, "The prompt text", {7, 3, 194, 81}},
        {IDC_NEXT, "No to &All", {145, 90, 50, 14}},
        {IDC_SHARED_YES, "&Yes", {11, 90, 50, 14}},
        {IDC_SHARED_NO, "&No", {78, 90, 50, 14}},
    };
    for (const auto &c : controls) {
        GetDlgItemTextA(prompt, c.id, text, sizeof text);
        EXPECT_STREQ(text, c.text) << "control " << c.id;
        RECT expected = c.units;
        MapDialogRect(prompt, &expected);
        // After MapDialogRect, right holds the width in pixels; adding the left edge makes it the
        // right edge, so 145 plus 50 units becomes the No to All button's right side.
        expected.right += expected.left;
        RECT got;
        GetWindowRect(GetDlgItem(prompt, c.id), &got);
        // Window rectangles come in screen coordinates; mapping both corners into the dialog's
        // client area puts them in the same frame as the mapped template.
        MapWindowPoints(nullptr, prompt, reinterpret_cast<POINT *>(&got), 2);
        // Each edge is expected where WidenEdge moves the template's edge, so every listed control
        // is checked to have been widened by the procedure.
        EXPECT_EQ(got.left, WidenEdge(expected.left)) << "control " << c.id << " widened";
        EXPECT_EQ(got.right, WidenEdge(expected.right)) << "control " << c.id << " widened";
    }
    RECT rect;
    GetWindowRect(prompt, &rect);
    EXPECT_EQ(rect.left, CentredOrigin(runState.screenWidth, rect.right - rect.left));
    EXPECT_EQ(rect.top, CentredOrigin(runState.screenHeight, rect.bottom - rect.top));

    // Only the four answers end it: a notification with another code does not.
    SendMessageA(prompt, WM_COMMAND, MAKEWPARAM(IDC_SHARED_YES, BN_SETFOCUS), 0);
    EXPECT_TRUE(IsWindowVisible(prompt));
    // A bare control ID has a high word of 0, which is BN_CLICKED, so this is a click on No.
    SendMessageA(prompt, WM_COMMAND, IDC_SHARED_NO, 0);
    EXPECT_FALSE(IsWindowVisible(prompt)) << "ended (a modeless dialog is hidden by EndDialog)";
    DestroyWindow(prompt);
}

}  // namespace
