// The common controls of version 6 in the wizard and the prompts: Wine honours the program's
// manifest as Windows does, and a button of version 6 answers BCM_GETIDEALSIZE, which older buttons
// leave unanswered. The design's own look stays: the title keeps its large font (the gradient's
// colours from the settings file are checked by Startup.GradientBehindTheOpenFileDialog).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"
#include "product.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

const char kWizardCaption[] = "Uninstall Korvel App";

std::string WriteSmallProduct(const Sandbox &box) {
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel App Installation");
    bool made = install.CopyFile(box.Path("APP.EXE"), "program");
    return made && install.Save() ? install.LogPath() : std::string();
}

// Each button of the dialog answers as a version 6 control, with a size of its own.
void ExpectVersion6Buttons(HWND dialog, const std::vector<int> &ids, const char *where) {
    for (int id : ids) {
        SIZE ideal;
        EXPECT_TRUE(IdealButtonSize(GetDlgItem(dialog, id), &ideal)) << where << ": button " << id << " is an old one";
        EXPECT_GT(ideal.cx, 0) << where << ": button " << id;
        EXPECT_GT(ideal.cy, 0) << where << ": button " << id;
    }
}

TEST(Controls, AskingTheIdealSizeTellsTheVersion) {
    // The probe itself: a button of this test program, which has no manifest, is an old one.
    HWND button = CreateWindowA("Button", "Old", WS_POPUP | BS_PUSHBUTTON, 0, 0, 80, 24, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(button, nullptr);
    SIZE ideal;
    EXPECT_FALSE(IdealButtonSize(button, &ideal)) << "answered " << ideal.cx << " x " << ideal.cy;
    DestroyWindow(button);
}

TEST(Controls, WizardAndCancelQuestionHaveVersion6Controls) {
    Sandbox box;
    std::string log = WriteSmallProduct(box);
    Process process;
    ASSERT_TRUE(process.Start(box.AddProgram(), log, box.Dir()));
    HWND wizard = WaitForWindow(process.Id(), "#32770", kWizardCaption);
    ASSERT_NE(wizard, nullptr);
    ExpectVersion6Buttons(wizard, {IDC_NEXT, IDC_BACK, IDC_CANCEL_BUTTON, IDC_SELECT_ALL, IDC_SELECT_NONE,
                                   IDC_FIRST_CHOICE, IDC_SECOND_CHOICE}, "wizard");

    ASSERT_TRUE(PostClick(wizard, IDC_CANCEL_BUTTON));
    HWND box6 = WaitForMessageBox(process.Id());
    ASSERT_NE(box6, nullptr);
    ExpectVersion6Buttons(box6, {IDYES, IDNO}, "cancel question");
    ASSERT_TRUE(AnswerMessageBox(box6, IDYES));
    DWORD code = 0;
    EXPECT_TRUE(process.WaitExit(kWaitMs, &code));
}

TEST(Controls, SharedFilePromptHasVersion6Controls) {
    Sandbox box;
    SharedCounters counters;
    std::string path = box.Path("ONCE.DLL");
    counters.SetNumber(path, REG_DWORD, 1);
    Process process;
    ASSERT_TRUE(process.Start(WindowsPath(KU_PROGRESS_RUN_FILE), box.Path("results.txt") + " " + path, box.Dir()));
    HWND prompt = WaitForSharedPrompt(process.Id());
    ASSERT_NE(prompt, nullptr);
    ExpectVersion6Buttons(prompt, {IDC_NEXT, IDC_SHARED_YES, IDC_SHARED_NO}, "shared-file prompt");
    EXPECT_TRUE(AnswerSharedPrompt(prompt, path, IDC_SHARED_NO));
    DWORD code = 1;
    EXPECT_TRUE(process.WaitExit(kWaitMs, &code));
}

// The height of the first line of dark ink in a control, in pixels.
int FirstLineInkHeight(HWND dialog, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    Picture shot = CaptureScreen();
    int first = -1, last = -1;
    for (int y = rect.top; y < rect.bottom; y++) {
        bool ink = false;
        for (int x = rect.left; x < rect.right && !ink; x++) {
            Rgb c = shot.At(x, y);
            ink = c.r < 96 && c.g < 96 && c.b < 96;
        }
        if (ink && first < 0) first = y;
        if (ink) last = y;
        if (!ink && first >= 0) break;  // the end of the first line
    }
    return first < 0 ? 0 : last - first + 1;
}

TEST(Controls, TitleKeepsItsFontAmongVersion6Controls) {
    Sandbox box;
    std::string log = WriteSmallProduct(box);
    Process process;
    ASSERT_TRUE(process.Start(box.AddProgram(), log, box.Dir()));
    HWND wizard = WaitForWindow(process.Id(), "#32770", kWizardCaption);
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(process.WaitIdle());
    int title = FirstLineInkHeight(wizard, IDC_PAGE_TITLE);
    int description = FirstLineInkHeight(wizard, IDC_DESCRIPTION);
    // 16 points against the dialog's 8: the title's letters stand at least half as high again.
    EXPECT_GT(description, 0);
    EXPECT_GE(title * 2, description * 3) << "title " << title << " pixels high, description " << description;
    EXPECT_TRUE(CancelAndConfirm(wizard, process.Id()));
    DWORD code = 0;
    EXPECT_TRUE(process.WaitExit(kWaitMs, &code));
}

}  // namespace
