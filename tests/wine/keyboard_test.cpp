// The wizard walked with the keyboard alone, to the end of an uninstall: Tab and the arrows move the
// focus, Space selects in the list, the underlined letters (with Alt where the list takes letters)
// press their buttons, Enter presses the default button and Esc asks the cancel question. Each key
// goes to the control that has the wizard's keyboard focus, as the system delivers a key pressed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "driver.h"
#include "product.h"
#include "base/message_ids.h"
#include "shell/exitcode.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

const char kWizardCaption[] = "Uninstall Korvel App";

// The keyboard of one program: keys go to the window that has the focus in its thread.
class Keyboard {
public:
    Keyboard(Process &process, HWND window) : process_(process), thread_(GetWindowThreadProcessId(window, nullptr)) {}

    HWND Focus() const {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread_, &info) ? info.hwndFocus : nullptr;
    }
    // A key pressed and let go (with Alt held when alt); true once the program has taken it.
    bool Press(WPARAM key, bool alt = false) {
        HWND focus = Focus();
        if (!focus) return false;
        LPARAM scan = LPARAM(MapVirtualKeyA(UINT(key), 0 /* MAPVK_VK_TO_VSC */)) << 16;
        LPARAM context = alt ? LPARAM(1) << 29 : 0;  // Alt is down
        UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
        bool posted = PostMessageA(focus, down, key, 1 | scan | context) &&
                      PostMessageA(focus, up, key, 1 | scan | context | LPARAM(0xC0000000));
        return posted && process_.WaitIdle();
    }
    bool Letter(char letter, bool alt = false) { return Press(WPARAM(letter), alt); }

private:
    Process &process_;
    DWORD thread_;
};

// A product of two files and the folder its log stands in.
struct KeyboardProduct {
    std::string log, keep, gone;
};

KeyboardProduct WriteProduct(const Sandbox &box) {
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel App Installation");
    KeyboardProduct product{box.Path("INSTALL.LOG"), box.Path("KEEP.TXT"), box.Path("GONE.TXT")};
    bool made = install.CopyFile(product.keep, "kept") && install.CopyFile(product.gone, "removed") && install.Save();
    return made ? product : KeyboardProduct{};
}

int FocusId(const Keyboard &keys) { return GetDlgCtrlID(keys.Focus()); }

TEST(Keyboard, WholeWizardWalkedByKeysToTheEndOfTheUninstall) {
    Sandbox box;
    KeyboardProduct product = WriteProduct(box);
    ASSERT_FALSE(product.log.empty());
    Process process;
    ASSERT_TRUE(process.Start(box.AddProgram(), product.log, box.Dir()));
    HWND wizard = WaitForWindow(process.Id(), "#32770", kWizardCaption);
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(process.WaitIdle());
    Keyboard keys(process, wizard);
    HWND list = GetDlgItem(wizard, IDC_ITEM_LIST);

    // The choice of method is a group that Tab stops at: Windows' dialog manager stops only at such
    // controls (Wine's reaches the choice even without).
    LONG choiceStyle = GetWindowLongA(GetDlgItem(wizard, IDC_FIRST_CHOICE), GWL_STYLE);
    EXPECT_EQ(choiceStyle & (WS_GROUP | WS_TABSTOP), WS_GROUP | WS_TABSTOP) << std::hex << choiceStyle;

    // Method page: the focus on Next; Tab passes the disabled Back, reaches Cancel, then the choice.
    EXPECT_EQ(FocusId(keys), IDC_NEXT);
    ASSERT_TRUE(keys.Press(VK_TAB));
    EXPECT_EQ(FocusId(keys), IDC_CANCEL_BUTTON);
    ASSERT_TRUE(keys.Press(VK_TAB));
    EXPECT_EQ(FocusId(keys), IDC_FIRST_CHOICE) << "Tab reaches the choice of method";
    ASSERT_TRUE(keys.Press(VK_DOWN));
    EXPECT_EQ(FocusId(keys), IDC_SECOND_CHOICE);
    EXPECT_TRUE(ItemChecked(wizard, IDC_SECOND_CHOICE)) << "the arrow chooses Custom";
    ASSERT_TRUE(keys.Press(VK_UP));
    EXPECT_TRUE(ItemChecked(wizard, IDC_FIRST_CHOICE)) << "and back to Automatic";
    ASSERT_TRUE(keys.Letter('C'));
    EXPECT_TRUE(ItemChecked(wizard, IDC_SECOND_CHOICE)) << "C, the underlined letter of Custom";
    ASSERT_TRUE(keys.Press(VK_RETURN));

    // The files page: the letters of Select All and Select None, then Space on the second entry.
    ASSERT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_PRIVATE_FILES_TITLE));
    EXPECT_EQ(FocusId(keys), IDC_NEXT);
    ASSERT_TRUE(keys.Letter('A'));
    EXPECT_TRUE(ListSelected(list, 0) && ListSelected(list, 1)) << "A, Select All";
    ASSERT_TRUE(keys.Letter('S'));
    EXPECT_FALSE(ListSelected(list, 0) || ListSelected(list, 1)) << "S, Select None";
    EXPECT_EQ(FocusId(keys), IDC_SELECT_NONE) << "a button pressed by its letter takes the focus";
    // Tab round the page once, ending in the list.
    for (int id : {IDC_ITEM_LIST, IDC_NEXT, IDC_BACK, IDC_CANCEL_BUTTON, IDC_SELECT_ALL, IDC_SELECT_NONE, IDC_ITEM_LIST}) {
        ASSERT_TRUE(keys.Press(VK_TAB));
        EXPECT_EQ(FocusId(keys), id) << "Tab order";
    }
    ASSERT_TRUE(keys.Press(VK_DOWN));
    ASSERT_TRUE(keys.Press(VK_SPACE));
    EXPECT_FALSE(ListSelected(list, 0));
    EXPECT_TRUE(ListSelected(list, 1)) << "Space selects the entry under the caret";
    ASSERT_EQ(ListEntry(list, 1), product.gone);

    // Alt with the letter, since the list takes plain letters: Next, then Back keeps the choice.
    ASSERT_TRUE(keys.Letter('N', true));
    ASSERT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_DIRECTORIES_TITLE));
    ASSERT_TRUE(keys.Letter('B', true));
    ASSERT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_PRIVATE_FILES_TITLE));
    EXPECT_FALSE(ListSelected(list, 0));
    EXPECT_TRUE(ListSelected(list, 1)) << "the selection survives Next and Back";
    ASSERT_TRUE(keys.Press(VK_RETURN));
    ASSERT_TRUE(keys.Press(VK_RETURN));
    ASSERT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_FINISH_TITLE));

    // Esc asks the cancel question; N answers No and the wizard stays.
    ASSERT_TRUE(keys.Press(VK_ESCAPE));
    HWND question = WaitForMessageBox(process.Id());
    ASSERT_NE(question, nullptr) << "Esc asks whether to cancel";
    EXPECT_EQ(MessageBoxText(question), Msg(MSG_CANCEL_QUESTION));
    Keyboard questionKeys(process, question);
    ASSERT_TRUE(questionKeys.Letter('N'));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(question); })) << "N answers the question";
    EXPECT_TRUE(IsShown(wizard));

    // Enter on the finish page: the uninstall runs to its end.
    ASSERT_TRUE(keys.Press(VK_RETURN));
    DWORD code = 99;
    ASSERT_TRUE(process.WaitExit(kWaitMs, &code));
    EXPECT_EQ(code, DWORD(EXIT_DONE));
    EXPECT_FALSE(PathExists(product.gone)) << "the file selected with Space is removed";
    EXPECT_TRUE(PathExists(product.keep)) << "the file left unselected stays";
}

}  // namespace
