// The wizard dialog in-process: widening, initialisation, page display, selections and the loop,
// over an item model filled by hand.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "log/model.h"
#include "base/runstate.h"
#include "base/text.h"
#include "ui/dialog_ids.h"
#include "ui/pages.h"
#include "ui/widen.h"
#include "ui/wizard.h"

namespace {

constexpr char OWNER_CAPTION[] = "Korvel App Uninstall";

std::string ItemText(HWND dialog, int id) {
    char text[1024];
    // The buffer is filled with a non-zero byte rather than zeros, so the string that comes back
    // is ended by a terminator the call itself wrote, not by the fill.
    memset(text, 0xbd, sizeof text);
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The length is asked for first: a negative answer (no such entry) or one that would not fit 1024
// bytes with its terminator gives a marker text, so the comparison fails instead of the buffer
// overflowing.
std::string ListText(HWND list, int index) {
    char text[1024] = "";
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (length < 0 || length >= LRESULT(sizeof text)) return "<bad length>";
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// IsWindowVisible also needs every parent to be visible, so these answer for the control as it
// stands inside the dialog.
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
bool Checked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Sends the command the way a click of that control would, with no notification code and no
// control handle; SendMessage runs the dialog's handler before returning, so the wizard's state
// can be checked on the next line.
void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

// Each test gets a fresh model, run state, wizard state and an owner window with a caption.
class WizardTest : public ::testing::Test {
protected:
    // The wizard under test; TearDown destroys it when set, so a test that destroys it itself sets
    // it back to null.
    HWND dialog = nullptr;

    // The product title set here is the name the wizard's texts quote ("Welcome to the Korvel App
    // uninstall program."). The hidden popup is the owner the dialog is created under, and its
    // caption is the one the wizard is expected to take.
    void SetUp() override {
        ASSERT_TRUE(AllocateItemModel());
        CopyText(logHeader.productTitle, 256, "Korvel App");
        wizardState = WizardState{};
        runState = RunState{};
        runState.instance = GetModuleHandleA(nullptr);
        runState.newShell = 1;
        runState.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        runState.screenHeight = GetSystemMetrics(SM_CYSCREEN);
        runState.titleFont = CreateFontA(-21, 0, 0, 0, 700, TRUE, FALSE, FALSE, 0, 0, 0, 0, 16, "Times New Roman");
        runState.mainWindow = CreateWindowA("STATIC", OWNER_CAPTION, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                            runState.instance, nullptr);
        ASSERT_NE(runState.mainWindow, nullptr);
    }

    // Frees what the wizard and the tests leave in globals: the derived dialog font is shared by
    // every wizard dialog, so it is deleted once here, and subSystem.name is released even when a
    // test filled it with strdup. Both states are reset so the next test starts clean.
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        DestroyWindow(runState.mainWindow);
        DeleteObject(runState.titleFont);
        if (dialogFont) DeleteObject(dialogFont);
        dialogFont = nullptr;
        free(subSystem.name);
        subSystem.name = nullptr;
        FreeItemModel();
        runState = RunState{};
        wizardState = WizardState{};
    }

    void Create() {
        // ItemDlg is expected to record its own window in runState.wizardWindow while the dialog
        // is being created; the second assertion checks that.
        dialog = CreateDialogParamA(runState.instance, MAKEINTRESOURCEA(DLG_WIZARD), runState.mainWindow, ItemDlg, 0);
        ASSERT_NE(dialog, nullptr) << "CreateDialogParamA failed, error " << GetLastError();
        ASSERT_EQ(runState.wizardWindow, dialog);
    }

    HWND List() { return GetDlgItem(dialog, IDC_ITEM_LIST); }
};

// selected is the stored selection, which the list box shows pre-selected when its page is filled.
void AddFile(ItemList<FileItem> &list, const char *path, int32_t selected) {
    FileItem *item = AppendItem(list);
    CopyText(item->path, path);
    item->selected = selected;
}

TEST_F(WizardTest, ControlsAreWidenedBySixthAndTakeTheDerivedFont) {
    // This character set must come back in the font the wizard derives for its controls.
    runState.fontCharSet = 238;
    Create();
    struct Case {
        int id;
        RECT units;  // x, y, width, height in dialog units, as in the template
    } cases[] = {
        {IDC_PAGE_TITLE, {85, 6, 172, 30}},
        {IDC_ITEM_LIST, {84, 79, 172, 71}},
        {IDC_NEXT, {143, 184, 50, 14}},
        {IDC_SEPARATOR, {7, 177, 251, 1}},
    };
    for (const Case &c : cases) {
        // Position and size are converted to pixels separately, as the dialog manager does.
        RECT expected = c.units;
        // MapDialogRect converts each of the four values on its own, so right and bottom come back
        // as the pixel width and height. For IDC_NEXT the rectangle holds 143, 184, 50, 14; adding
        // left to the mapped 50-unit width gives the right edge, which can differ by a pixel from
        // mapping 193 units in one step.
        MapDialogRect(dialog, &expected);
        expected.right += expected.left;
        expected.bottom += expected.top;
        RECT got;
        HWND control = GetDlgItem(dialog, c.id);
        GetWindowRect(control, &got);
        // Screen coordinates become the dialog's client coordinates, the space the template's
        // positions are given in. Only horizontal edges go through WidenEdge, since widening
        // leaves top and bottom as the template has them.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&got), 2);
        EXPECT_EQ(got.left, WidenEdge(expected.left)) << "control " << c.id;
        EXPECT_EQ(got.right, WidenEdge(expected.right)) << "control " << c.id;
        EXPECT_EQ(got.top, expected.top) << "control " << c.id;
        EXPECT_EQ(got.bottom, expected.bottom) << "control " << c.id;
    }

    ASSERT_NE(dialogFont, nullptr);
    LOGFONTA font;
    ASSERT_NE(GetObjectA(dialogFont, sizeof font, &font), 0);
    EXPECT_EQ(font.lfWeight, 300);
    EXPECT_EQ(font.lfCharSet, 238);
    // The list keeps the derived font, but the title is expected to hold the title font, so that
    // font must be set after the derived one.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, IDC_ITEM_LIST, WM_GETFONT, 0, 0)), dialogFont);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, IDC_PAGE_TITLE, WM_GETFONT, 0, 0)),
              runState.titleFont)
        << "the title gets the title font after the derived one";

    // A second dialog shares the font made by the first.
    HFONT first = dialogFont;
    // Made directly rather than through Create, so that the dialog member still names the first
    // window. Creating it also points runState.wizardWindow at the second window, which is why
    // that field is set back once the second window is gone.
    HWND second = CreateDialogParamA(runState.instance, MAKEINTRESOURCEA(DLG_WIZARD), runState.mainWindow, ItemDlg, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dialogFont, first);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(second, IDC_NEXT, WM_GETFONT, 0, 0)), first);
    DestroyWindow(second);
    runState.wizardWindow = dialog;
}

// A stand-in for the 3-D library's subclassing call, recording what it was given.
HWND subclassedDialog;
// Both are cleared before each case, so a call left over from an earlier case cannot count as one
// from the next.
DWORD subclassFlags;
BOOL WINAPI RecordSubclass(HWND dialog, DWORD flags) {
    subclassedDialog = dialog;
    subclassFlags = flags;
    return TRUE;
}

TEST_F(WizardTest, ThreeDLibrarySubclassesOnNewShellsOnly) {
    struct Case {
        int32_t newShell;
        bool expectCall;
    } cases[] = {{1, true}, {0, false}};
    for (const Case &c : cases) {
        subclassedDialog = nullptr;
        subclassFlags = 0;
        // The recorder is installed only for the creation and removed right after, so no other
        // dialog in this run calls into it.
        ctl3dSubclassDlgEx = RecordSubclass;
        runState.newShell = c.newShell;
        Create();
        ctl3dSubclassDlgEx = nullptr;
        EXPECT_EQ(subclassedDialog, c.expectCall ? dialog : nullptr) << "newShell " << c.newShell;
        EXPECT_EQ(subclassFlags, c.expectCall ? 56u : 0u) << "newShell " << c.newShell;
        // Each case creates a new dialog, so the one from this case is destroyed and forgotten
        // before the next.
        DestroyWindow(dialog);
        dialog = nullptr;
    }
}

TEST_F(WizardTest, InitialisationCentresCaptionsAndShowsTheMethodPage) {
    Create();
    RECT rect;
    GetWindowRect(dialog, &rect);
    // Integer centring on the screen: a 400-pixel-wide dialog on a 1024-pixel screen gives (1024 -
    // 400) / 2 = 312.
    EXPECT_EQ(rect.left, (runState.screenWidth - (rect.right - rect.left)) / 2);
    EXPECT_EQ(rect.top, (runState.screenHeight - (rect.bottom - rect.top)) / 2);
    char caption[256] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, OWNER_CAPTION);

    EXPECT_EQ(ItemText(dialog, IDC_BACK), "< &Back");
    EXPECT_EQ(ItemText(dialog, IDC_CANCEL_BUTTON), "Cancel");
    EXPECT_EQ(ItemText(dialog, IDC_SELECT_ALL), "Select &All");
    EXPECT_EQ(ItemText(dialog, IDC_SELECT_NONE), "&Select None");
    EXPECT_EQ(ItemText(dialog, IDC_NEXT), "&Next >");
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Select Uninstall Method");
    EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION).substr(0, 45), "Welcome to the Korvel App uninstall program.\n");
    EXPECT_EQ(ItemText(dialog, IDC_FIRST_CHOICE), "&Automatic");
    EXPECT_EQ(ItemText(dialog, IDC_SECOND_CHOICE), "&Custom");
    EXPECT_TRUE(Checked(dialog, IDC_FIRST_CHOICE)) << "nothing chosen yet shows Automatic";
    EXPECT_FALSE(Checked(dialog, IDC_SECOND_CHOICE));
    EXPECT_FALSE(Enabled(dialog, IDC_BACK)) << "Back is disabled on the method page";
    EXPECT_TRUE(Shown(dialog, IDC_BACK)) << "Back is never hidden by a page";
    EXPECT_FALSE(Shown(dialog, IDC_ITEM_LIST));
    EXPECT_FALSE(Shown(dialog, IDC_SELECT_ALL));
    EXPECT_TRUE(Shown(dialog, IDC_SECOND_TEXT));
    EXPECT_FALSE(Shown(dialog, IDC_PROGRESS_FRAME)) << "the progress frame is hidden";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NEXT)) << "focus is on Next";

    RECT frame;
    GetWindowRect(GetDlgItem(dialog, IDC_PROGRESS_FRAME), &frame);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&frame), 2);
    // The bar is expected to fill the frame's interior in client coordinates, one pixel in from
    // each side of the frame.
    EXPECT_EQ(progressBar.left, frame.left + 1);
    EXPECT_EQ(progressBar.top, frame.top + 1);
    EXPECT_EQ(progressBar.right, frame.right - 1);
    EXPECT_EQ(progressBar.bottom, frame.bottom - 1);
}

TEST_F(WizardTest, CustomWalkKeepsSelectionsAcrossBackAndNext) {
    AddFile(PrivateFileList, "C:\\APP\\APP.EXE", 0);
    AddFile(PrivateFileList, "C:\\APP\\README.TXT", 0);
    AddFile(SystemFileList, "C:\\WINDOWS\\SYSTEM\\SHARED.DLL", 0);
    AddFile(SystemFileList, "C:\\WINDOWS\\SYSTEM\\OWN.DLL", 1);  // after "Non-System File:"
    DirectoryItem *directory = AppendItem(DirectoryList);
    CopyText(directory->path, "C:\\APP\\DATA\\");
    Create();

    // Custom is chosen the way a user would choose it, so that Next reads the choice from the
    // radio buttons.
    CheckRadioButton(dialog, IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, IDC_SECOND_CHOICE);
    Press(dialog, IDC_NEXT);
    EXPECT_EQ(wizardState.method, METHOD_CUSTOM);
    ASSERT_EQ(wizardState.page, 1);
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Select Private Files to Remove");
    EXPECT_TRUE(Shown(dialog, IDC_ITEM_LIST));
    EXPECT_FALSE(Shown(dialog, IDC_FIRST_CHOICE));
    EXPECT_FALSE(Shown(dialog, IDC_SECOND_TEXT));
    EXPECT_TRUE(Enabled(dialog, IDC_BACK));
    ASSERT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListText(List(), 0), "C:\\APP\\APP.EXE");
    EXPECT_EQ(ListText(List(), 1), "C:\\APP\\README.TXT");
    EXPECT_EQ(SendMessageA(List(), LB_GETSELCOUNT, 0, 0), 0);
    // Only the second entry is selected; the next Next must store exactly that back into the list.
    SendMessageA(List(), LB_SETSEL, TRUE, 1);

    Press(dialog, IDC_NEXT);
    ASSERT_EQ(wizardState.page, 2);
    // Leaving a page copies each entry's list-box selection back into its item.
    EXPECT_EQ(PrivateFileList.items[0]->selected, 0);
    EXPECT_NE(PrivateFileList.items[1]->selected, 0);
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Select System Files to Remove");
    EXPECT_EQ(SendMessageA(List(), LB_GETSEL, 0, 0), 0);
    EXPECT_GT(SendMessageA(List(), LB_GETSEL, 1, 0), 0) << "a non-system file comes pre-selected";

    Press(dialog, IDC_NEXT);
    ASSERT_EQ(wizardState.page, 3);
    // The directory is stored with a trailing backslash but listed without it.
    EXPECT_EQ(ListText(List(), 0), "C:\\APP\\DATA");
    Press(dialog, IDC_NEXT);
    ASSERT_EQ(wizardState.page, PAGE_FINISH);
    EXPECT_EQ(ItemText(dialog, IDC_NEXT), "&Finish");
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Perform Uninstall");
    EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION), "You are now ready to uninstall the Korvel App from your system.");
    EXPECT_FALSE(Shown(dialog, IDC_ITEM_LIST));
    EXPECT_FALSE(Shown(dialog, IDC_FIRST_CHOICE));

    // From the finish page, three Backs pass through pages 3 and 2 to reach 1.
    Press(dialog, IDC_BACK);
    Press(dialog, IDC_BACK);
    Press(dialog, IDC_BACK);
    ASSERT_EQ(wizardState.page, 1);
    EXPECT_EQ(SendMessageA(List(), LB_GETSEL, 0, 0), 0) << "selections survive Next and Back";
    EXPECT_GT(SendMessageA(List(), LB_GETSEL, 1, 0), 0) << "selections survive Next and Back";

    Press(dialog, IDC_SELECT_ALL);
    Press(dialog, IDC_BACK);
    ASSERT_EQ(wizardState.page, PAGE_METHOD);
    EXPECT_NE(PrivateFileList.items[0]->selected, 0) << "Select All then Back stores every entry";
    EXPECT_NE(PrivateFileList.items[1]->selected, 0) << "Select All then Back stores every entry";
    EXPECT_TRUE(Checked(dialog, IDC_SECOND_CHOICE)) << "the method page shows Custom again";

    // Next shows page 1 again; Select None clears every entry, and the following Next stores all
    // of them as unselected.
    Press(dialog, IDC_NEXT);
    Press(dialog, IDC_SELECT_NONE);
    Press(dialog, IDC_NEXT);
    EXPECT_EQ(PrivateFileList.items[0]->selected, 0);
    EXPECT_EQ(PrivateFileList.items[1]->selected, 0);
}

TEST_F(WizardTest, ListIsMeasuredAndScrolledToTheTop) {
    std::string longest = "C:\\" + std::string(200, 'W') + ".DLL";
    // Forty entries, so the list can scroll; entry 30 is by far the widest, and the horizontal
    // extent has to follow it.
    for (int i = 0; i < 40; i++) AddFile(PrivateFileList, i == 30 ? longest.c_str() : "C:\\APP\\A.TXT", 0);
    wizardState.method = METHOD_CUSTOM;
    wizardState.page = 1;
    Create();
    // The list is scrolled down to entry 35 before the refill, so a top index of 0 afterwards
    // shows that the refill scrolls back.
    SendMessageA(List(), LB_SETTOPINDEX, 35, 0);
    ShowPage();  // a refill scrolls back to the first entry

    HDC dc = GetDC(dialog);
    SIZE extent;
    // The expected extent is measured the same way, through a device context taken from the dialog
    // with GetDC.
    GetTextExtentPointA(dc, longest.c_str(), static_cast<int>(longest.size()), &extent);
    ReleaseDC(dialog, dc);
    EXPECT_EQ(SendMessageA(List(), LB_GETHORIZONTALEXTENT, 0, 0), extent.cx);
    EXPECT_EQ(SendMessageA(List(), LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(wizardState.pageEntryCount, 40);
}

TEST_F(WizardTest, SubSystemsPageShowsNameProgramsServices) {
    subSystem.name = strdup("BDE");
    ProgramItem *program = AppendItem(ProgramList);
    CopyText(program->program, "C:\\APP\\CLEAN.EXE");
    ServiceItem *service = AppendItem(ServiceList);
    CopyText(service->name, "KorvelSvc");
    service->selected = 1;
    Create();
    CheckRadioButton(dialog, IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, IDC_SECOND_CHOICE);
    Press(dialog, IDC_NEXT);
    ASSERT_EQ(wizardState.page, PAGE_SUB_SYSTEMS);
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Select Sub-Systems to Remove");
    // The sub-system's name comes first, then each program, then each service.
    ASSERT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 3);
    const char *expected[] = {"BDE", "C:\\APP\\CLEAN.EXE", "KorvelSvc"};
    for (int i = 0; i < 3; i++) EXPECT_EQ(ListText(List(), i), expected[i]) << "entry " << i;
    // The service was stored as selected, so its entry comes pre-selected.
    EXPECT_GT(SendMessageA(List(), LB_GETSEL, 2, 0), 0);
    // Both selections are reversed, so the Next that follows has to store the name as selected and
    // the service as unselected.
    SendMessageA(List(), LB_SETSEL, TRUE, 0);
    SendMessageA(List(), LB_SETSEL, FALSE, 2);
    Press(dialog, IDC_NEXT);
    EXPECT_NE(subSystem.selected, 0);
    EXPECT_EQ(ProgramList.items[0]->selected, 0);
    EXPECT_EQ(ServiceList.items[0]->selected, 0);
}

TEST_F(WizardTest, AutomaticWithBackupsGoesThroughRollback) {
    // With backups present, Automatic leads to the rollback page before the finish page.
    readerResults.backupsPresent = 1;
    AddFile(PrivateFileList, "C:\\APP\\APP.EXE", 0);
    Create();
    Press(dialog, IDC_NEXT);
    EXPECT_EQ(wizardState.method, METHOD_AUTOMATIC);
    ASSERT_EQ(wizardState.page, PAGE_ROLLBACK);
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Perform Rollback");
    EXPECT_EQ(ItemText(dialog, IDC_FIRST_CHOICE), "&Yes");
    EXPECT_EQ(ItemText(dialog, IDC_SECOND_CHOICE), "&No");
    EXPECT_FALSE(Checked(dialog, IDC_FIRST_CHOICE)) << "rollback is off";
    EXPECT_TRUE(Checked(dialog, IDC_SECOND_CHOICE));
    EXPECT_TRUE(Enabled(dialog, IDC_BACK));
    CheckRadioButton(dialog, IDC_FIRST_CHOICE, IDC_SECOND_CHOICE, IDC_FIRST_CHOICE);
    Press(dialog, IDC_NEXT);
    EXPECT_EQ(runState.rollback, 1);
    ASSERT_EQ(wizardState.page, PAGE_FINISH);
    Press(dialog, IDC_BACK);
    ASSERT_EQ(wizardState.page, PAGE_ROLLBACK);
    EXPECT_TRUE(Checked(dialog, IDC_FIRST_CHOICE)) << "Yes is shown again";
    EXPECT_EQ(runState.finished, 0);
    // The first Next goes from rollback to finish, and the second, on the finish page, sets
    // finished.
    Press(dialog, IDC_NEXT);
    Press(dialog, IDC_NEXT);
    EXPECT_EQ(runState.finished, 1) << "Next on the finish page finishes";
    EXPECT_EQ(wizardState.page, PAGE_FINISH);
}

TEST_F(WizardTest, AutomaticStartOpensOnFinishWithoutNextAndBack) {
    // Starting the wizard straight on the finish page with the automatic method is expected to
    // hide both Next and Back.
    wizardState.method = METHOD_AUTOMATIC;
    wizardState.page = PAGE_FINISH;
    Create();
    EXPECT_FALSE(Shown(dialog, IDC_NEXT));
    EXPECT_FALSE(Shown(dialog, IDC_BACK));
    EXPECT_TRUE(Shown(dialog, IDC_CANCEL_BUTTON));
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Perform Uninstall");
}

// The answer the timer below gives the cancel question, and whether it found the question.
int cancelAnswer;
// Set by the timer once it has answered, and read by the test's message loop so that it can stop.
bool questionSeen;

// Timer callback standing in for the user: answers the cancel question by its caption.
VOID CALLBACK AnswerQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
    // A dialog-class window with the question's caption counts only when it has an owner, as the
    // message box raised by the wizard does.
    HWND box = FindWindowA("#32770", "Uninstall");
    if (!box || GetParent(box) == nullptr) return;  // not up yet
    // The timer is killed before answering, so the question gets exactly one answer.
    KillTimer(nullptr, timer);
    questionSeen = true;
    // A posted command with IDYES or IDNO closes the message box as if that button had been
    // pressed.
    PostMessageA(box, WM_COMMAND, cancelAnswer, 0);
}

TEST_F(WizardTest, CancelCloseAskAndCancelOnlyOnYes) {
    struct Case {
        const char *context;
        UINT message;
        WPARAM wParam;
        int answer;
        int32_t cancelled;
    } cases[] = {
        {"Cancel answered No", WM_COMMAND, IDC_CANCEL_BUTTON, IDNO, 0},
        {"system menu Close answered No", WM_SYSCOMMAND, SC_CLOSE, IDNO, 0},
        {"Cancel answered Yes", WM_COMMAND, IDC_CANCEL_BUTTON, IDYES, 1},
        {"system menu Close answered Yes", WM_SYSCOMMAND, SC_CLOSE, IDYES, 1},
    };
    for (const Case &c : cases) {
        runState.cancelled = 0;
        Create();
        cancelAnswer = c.answer;
        questionSeen = false;
        // A timer with no window is delivered through whichever message loop is running on this
        // thread, including the question's own modal loop, so it can answer while the SendMessageA
        // below has not yet returned.
        UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerQuestion);
        SendMessageA(dialog, c.message, c.wParam, 0);
        // Close reaches the dialog as a posted Cancel command.
        MSG message;
        while (!questionSeen && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        // PeekMessageA does not wait, so the loop above ends as soon as the queue is empty;
        // questionSeen is then true only if the question was shown and answered within a message
        // the loop dispatched.
        KillTimer(nullptr, timer);
        EXPECT_TRUE(questionSeen) << c.context;
        EXPECT_EQ(runState.cancelled, c.cancelled) << c.context;
        EXPECT_EQ(IsWindowVisible(dialog) != 0, c.cancelled == 0) << c.context << ": Yes hides the wizard";
        // Cancelling or refusing to cancel leaves the wizard on the page it was showing.
        EXPECT_EQ(wizardState.page, PAGE_METHOD) << c.context;
        DestroyWindow(dialog);
        dialog = nullptr;
    }
}

// Timer callback standing in for the user: presses Finish once the loop is waiting.
VOID CALLBACK PressFinish(HWND, UINT, UINT_PTR timer, DWORD) {
    // Killed first so Finish is pressed only once; posted, so the press arrives through the loop
    // under test.
    KillTimer(nullptr, timer);
    PostMessageA(runState.wizardWindow, WM_COMMAND, IDC_NEXT, 0);
}

// Kernel and user time of the calling thread added together, in 100-nanosecond units: 1,000,000
// units are 100 ms.
ULONGLONG ThreadCpuTime() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto value = [](FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
}

TEST_F(WizardTest, LoopEndsOnFinishAndSleepsWhileWaiting) {
    wizardState.method = METHOD_AUTOMATIC;
    wizardState.page = PAGE_FINISH;
    Create();
    // Half a second passes before Finish is pressed, so that the loop has to wait with nothing in
    // the queue.
    ASSERT_NE(SetTimer(nullptr, 0, 500, PressFinish), 0u);
    ULONGLONG before = ThreadCpuTime();
    RunWizardLoop();
    ULONGLONG used = ThreadCpuTime() - before;  // 100 ns units
    EXPECT_EQ(runState.finished, 1);
    // A loop that polled an empty queue would burn the whole half second.
    EXPECT_LT(used, 1000000u) << "processor time while waiting: " << used / 10000 << " ms";
}

TEST_F(WizardTest, AutomaticRunOpensOnFinishAndDoesNotWait) {
    RunWizard(true);  // returns at once: no loop waits for the user
    // The wizard window left by RunWizard is taken over here so that TearDown destroys it.
    dialog = runState.wizardWindow;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(wizardState.page, PAGE_FINISH);
    EXPECT_EQ(wizardState.method, METHOD_AUTOMATIC);
    EXPECT_EQ(runState.finished, 0);
    EXPECT_FALSE(Shown(dialog, IDC_NEXT));
    EXPECT_FALSE(Shown(dialog, IDC_BACK));
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_TITLE), "Perform Uninstall");
    EXPECT_FALSE(IsWindowEnabled(runState.mainWindow)) << "the background window is disabled under the wizard";
}

TEST_F(WizardTest, WizardThatCannotBeMadeCancelsTheRun) {
    runState.instance = GetModuleHandleA("kernel32.dll");  // a module without dialog 106
    // When the dialog cannot be made, the run is expected to be cancelled rather than left to go
    // on as if a choice had been made.
    RunWizard(false);  // must not wait for a wizard that does not exist
    EXPECT_EQ(runState.wizardWindow, nullptr);
    EXPECT_EQ(runState.cancelled, 1) << "nobody chose, so nothing may be uninstalled";
    EXPECT_FALSE(IsWindowEnabled(runState.mainWindow));
}

TEST_F(WizardTest, SilentRunMakesNoWizard) {
    runState.silent = 1;
    // Even with no window, the run is set up as an automatic one ending on the finish page.
    RunWizard(true);
    EXPECT_EQ(runState.wizardWindow, nullptr);
    EXPECT_EQ(wizardState.page, PAGE_FINISH);
    EXPECT_EQ(wizardState.method, METHOD_AUTOMATIC);
    EXPECT_TRUE(IsWindowEnabled(runState.mainWindow)) << "a silent run leaves the background window alone";
}

}  // namespace

namespace {

TEST(SidePicture, IsA16ColourPictureOf122By262) {
    // Loaded from the test program's own resources, so that the bitmap must be linked into the
    // program under test.
    HBITMAP picture = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(BMP_SIDE_PICTURE));
    ASSERT_NE(picture, nullptr) << "bitmap 106 missing, error " << GetLastError();
    BITMAP info;
    ASSERT_NE(GetObjectA(picture, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 122);
    EXPECT_EQ(info.bmHeight, 262);
    DeleteObject(picture);

    // LoadBitmapA turns the picture into the display's format, so its BITMAP cannot tell the
    // stored depth; the header of the resource itself can.
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(BMP_SIDE_PICTURE), MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(resource, nullptr);
    auto *header = static_cast<const BITMAPINFOHEADER *>(LockResource(LoadResource(nullptr, resource)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biBitCount, 4) << "16 colours";
}

}  // namespace
