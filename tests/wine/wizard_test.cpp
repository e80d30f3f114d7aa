// The wizard end to end: KUNINST.EXE on real install logs, driven page by page as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "driver.h"
#include "product.h"
#include "base/message_ids.h"
#include "shell/exitcode.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

// The wizard dialog's caption: WaitWizard and the silent test look for a "#32770" window with
// exactly this text.
constexpr char WIZARD_CAPTION[] = "Uninstall Korvel App";

// A file directly in the system directory, removed again at scope end.
class SystemFile {
public:
    // Puts the file straight into the system directory, so that WriteFullProduct's "Non-System
    // File" entry names a real file there.
    explicit SystemFile(const char *name) {
        char directory[MAX_PATH];
        GetSystemDirectoryA(directory, sizeof directory);
        path_ = std::string(directory) + "\\" + name;
        WriteTextFile(path_, "system file of the wizard test");
    }
    // Runs however the test ends, an ASSERT included, so the system directory keeps no file of the
    // test.
    ~SystemFile() { DeleteFileA(path_.c_str()); }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// The start of a log that only names what the wizard lists: one ANSI section whose title names the
// product.
std::string LogStart() { return "***  Installation Started ***\r\nTitle: Korvel App Installation\r\n"; }

// One log line, e.g. Line("File Copy: ", "C:\\B\\APP.EXE") gives "File Copy: C:\\B\\APP.EXE\r\n".
std::string Line(const std::string &keyword, const std::string &value) { return keyword + value + "\r\n"; }

// Installs a product with one file (with or without a backup copy of the one it replaced) and
// writes its log; returns the log's path.
std::string WriteSmallProduct(const Sandbox &box, bool withBackup) {
    // With a backup, an old APP.EXE is written first so that CopyFile has a file to keep as
    // APP.BAK; an empty backup path records a plain copy.
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel App Installation");
    if (withBackup) box.Write("APP.EXE", "old program");  // what the installation replaced
    bool made = install.CopyFile(box.Path("APP.EXE"), "program", withBackup ? box.Path("APP.BAK") : "");
    // An empty path tells the caller that the product or its log could not be made.
    return made && install.Save() ? install.LogPath() : std::string();
}

// A running uninstaller and its wizard dialog.
struct Uninstaller {
    // The uninstaller's process; Shown() and Id() come from it.
    Process process;
    // Stays null until WaitWizard finds the dialog.
    HWND wizard = nullptr;

    // AddProgram gives the program's path in the sandbox, empty when it fails; the sandbox folder
    // is the working directory, and tail is switches followed by the log's path.
    bool Start(const Sandbox &box, const std::string &tail) {
        std::string exe = box.AddProgram();
        if (exe.empty() || !process.Start(exe, tail, box.Dir())) return false;
        return true;
    }
    // Matches by process, dialog class and caption, so a window of another program is never taken.
    bool WaitWizard() {
        wizard = WaitForWindow(process.Id(), "#32770", WIZARD_CAPTION);
        return wizard != nullptr;
    }
    // Ends within the bound with the exit code.
    bool Exits(DWORD expected = EXIT_DONE) {
        // Both the end within kWaitMs and the code must hold; the EXPECT shows the code that came
        // when it differs.
        DWORD code = 99;
        bool ended = process.WaitExit(kWaitMs, &code);
        EXPECT_EQ(code, expected) << "exit code";
        return ended && code == expected;
    }
    // The multi-selection list on the custom pages; ExpectListPage and the walk read and set
    // entries through it.
    HWND List() const { return GetDlgItem(wizard, IDC_ITEM_LIST); }
    std::string Title() const { return ItemText(wizard, IDC_PAGE_TITLE); }
};

// Starts the uninstaller on a small product with the given switches and waits for its wizard.
bool StartOnSmallProduct(Uninstaller &run, const Sandbox &box, bool withBackup, const std::string &switches = "") {
    // Switches are put straight before the log's path, so they must end in a space, as "/R " does.
    std::string log = WriteSmallProduct(box, withBackup);
    return run.Start(box, switches + log) && run.WaitWizard();
}

// Cancels the run as a user would: Cancel, then Yes; the program then ends.
bool CancelRun(Uninstaller &run) {
    // Cancel, then Yes on the question; a cancelled run must end with EXIT_CANCELLED, not
    // EXIT_DONE.
    return CancelAndConfirm(run.wizard, run.process.Id()) && run.Exits(EXIT_CANCELLED);
}

// The first page: Back is off because nothing comes before it, and the two choices exclude each
// other, so Custom is checked exactly when Automatic is not.
void ExpectMethodPage(HWND wizard, bool automaticChecked) {
    EXPECT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_METHOD_TITLE));
    EXPECT_EQ(ItemText(wizard, IDC_NEXT), Msg(MSG_NEXT));
    EXPECT_FALSE(ItemEnabled(wizard, IDC_BACK));
    EXPECT_FALSE(ItemShown(wizard, IDC_ITEM_LIST));
    EXPECT_TRUE(ItemShown(wizard, IDC_FIRST_CHOICE));
    EXPECT_EQ(ItemText(wizard, IDC_FIRST_CHOICE), Msg(MSG_AUTOMATIC));
    EXPECT_EQ(ItemText(wizard, IDC_SECOND_CHOICE), Msg(MSG_CUSTOM));
    EXPECT_EQ(ItemChecked(wizard, IDC_FIRST_CHOICE), automaticChecked);
    EXPECT_EQ(ItemChecked(wizard, IDC_SECOND_CHOICE), !automaticChecked);
}

// The last page before the removal: Next reads Finish, and neither the list nor the choices are
// shown.
void ExpectFinishPage(HWND wizard) {
    EXPECT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_FINISH_TITLE));
    EXPECT_EQ(ItemText(wizard, IDC_DESCRIPTION), "You are now ready to uninstall the Korvel App from your system.");
    EXPECT_EQ(ItemText(wizard, IDC_NEXT), Msg(MSG_FINISH));
    EXPECT_FALSE(ItemShown(wizard, IDC_ITEM_LIST));
    EXPECT_FALSE(ItemShown(wizard, IDC_FIRST_CHOICE));
}

// Yes and No exclude each other as on the method page; Back stays enabled because it leads back to
// the method page.
void ExpectRollbackPage(HWND wizard, bool yesChecked) {
    EXPECT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(MSG_ROLLBACK_TITLE));
    EXPECT_EQ(ItemText(wizard, IDC_DESCRIPTION), Msg(MSG_ROLLBACK_TEXT));
    EXPECT_EQ(ItemText(wizard, IDC_SECOND_TEXT), Msg(MSG_ROLLBACK_ADVICE));
    EXPECT_EQ(ItemText(wizard, IDC_FIRST_CHOICE), Msg(MSG_YES));
    EXPECT_EQ(ItemText(wizard, IDC_SECOND_CHOICE), Msg(MSG_NO));
    EXPECT_EQ(ItemChecked(wizard, IDC_FIRST_CHOICE), yesChecked);
    EXPECT_EQ(ItemChecked(wizard, IDC_SECOND_CHOICE), !yesChecked);
    EXPECT_TRUE(ItemEnabled(wizard, IDC_BACK));
}

// One list page as the user should see it.
struct ListPage {
    // Message ids, turned into the expected texts by Msg.
    int titleId;
    int descriptionId;
    // In list order; selected holds one flag for each entry at the same index.
    std::vector<std::string> entries;
    std::vector<bool> selected;
};

// The trace labels every failure with the visit and the page's title; the ASSERT on the count ends
// only this helper, so the test goes on to the next page.
void ExpectListPage(const Uninstaller &run, const ListPage &page, const std::string &visit) {
    SCOPED_TRACE(visit + ": page titled \"" + Msg(page.titleId) + "\"");
    EXPECT_EQ(run.Title(), Msg(page.titleId));
    EXPECT_EQ(ItemText(run.wizard, IDC_DESCRIPTION), Msg(page.descriptionId));
    EXPECT_TRUE(ItemShown(run.wizard, IDC_ITEM_LIST));
    EXPECT_TRUE(ItemShown(run.wizard, IDC_SELECT_ALL));
    EXPECT_TRUE(ItemShown(run.wizard, IDC_SELECT_NONE));
    EXPECT_FALSE(ItemShown(run.wizard, IDC_FIRST_CHOICE));
    EXPECT_FALSE(ItemShown(run.wizard, IDC_SECOND_TEXT));
    EXPECT_TRUE(ItemEnabled(run.wizard, IDC_BACK));
    std::vector<std::string> entries = ListEntries(run.List());
    ASSERT_EQ(entries.size(), page.entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        // The comparison ignores case, so a path shown in another letter case still matches.
        EXPECT_EQ(lstrcmpiA(entries[i].c_str(), page.entries[i].c_str()), 0)
            << "entry " << i << ": got \"" << entries[i] << "\", expected \"" << page.entries[i] << "\"";
        EXPECT_EQ(ListSelected(run.List(), int(i)), page.selected[i]) << "entry " << i << " \"" << entries[i] << "\"";
    }
}

// A product touching every list page, and the pages the custom walk should show for it.
struct FullProduct {
    std::string logPath;
    std::vector<ListPage> pages;
};

// The log is written by hand rather than through ProductInstall, so it can name a system file, an
// icon, programs, a service and a subsystem without them being installed; the files it names are
// written beforehand.
FullProduct WriteFullProduct(const Sandbox &box, const SystemFile &systemFile) {
    box.Write("APP.EXE", "program");
    box.Write("README.TXT", "read me");
    box.MakeDir("TREE");
    box.Write("APP.INI", "[Options]\r\nColour=blue\r\n");
    box.Write("SHARED.INI", "[Extensions]\r\nkva=app.exe ^.kva\r\n");
    std::string dir = box.Dir();
    std::string log = LogStart();
    log += Line("File Copy: ", box.Path("APP.EXE"));
    log += Line("File Copy: ", box.Path("README.TXT"));
    log += "Non-System File:\r\n" + Line("File Copy: ", systemFile.Path());
    log += Line("File Tree: ", box.Path("TREE\\*.*"));
    log += "INI New: \r\n" + Line("INI File: ", box.Path("APP.INI"));
    log += Line("INI Sect: ", "Options") + Line("INI Item: ", "Colour") + Line("INI Val: ", "blue");
    log += Line("INI File: ", box.Path("SHARED.INI")) + Line("INI Sect: ", "Extensions");
    log += Line("INI Item: ", "kva") + Line("INI Val: ", "app.exe ^.kva") + Line("INI Old: ", "old.exe ^.kva");
    log += Line("RegDB Key: ", "Software\\KorvelWizardTest") + Line("RegDB Val: ", "");
    log += Line("RegDB Key: ", "Software\\KorvelWizardTest") + Line("RegDB Val: ", "x");
    log += Line("RegDB Name: ", "Path") + Line("RegDB Root: ", "1");
    log += Line("RegDB Tree: ", "Software\\KorvelWizardTest\\Tree") + Line("RegDB Root: ", "1");
    log += Line("RegDB Key: ", "Software\\KorvelWizardTest") + Line("RegDB Val: ", "new");
    log += Line("RegDB Name: ", "Mode") + Line("RegDB Root: ", "1") + Line("RegDB Old: ", "previous");
    log += Line("Icon Group: ", "Korvel") + Line("Icon Name: ", "Korvel App") + Line("Icon Cmd: ", box.Path("APP.EXE"));
    log += Line("Execute Path: ", box.Path("CLEAN.EXE /quiet"));
    log += Line("Execute Program: ", box.Path("UNREG.EXE")) + Line("Execute Name: ", "Unregister Korvel");
    log += Line("Create Service: ", "KorvelWizardTestSvc");
    log += "SubSystem: BDE Korvel\r\n";
    box.Write("INSTALL.LOG", log);

    // The sandbox folder without its trailing separator, as the folders page lists the log's own
    // folder beside TREE.
    std::string own = dir.substr(0, dir.size() - 1);
    FullProduct product;
    product.logPath = box.Path("INSTALL.LOG");
    // One page for each kind of entry, in the order the walk meets them; only the system file page
    // starts with its entry selected, and the last page lists the subsystem first, although the
    // log names it last.
    product.pages = {
        {5, 6, {box.Path("APP.EXE"), box.Path("README.TXT")}, {false, false}},
        {8, 9, {systemFile.Path()}, {true}},
        {11, 12, {own, box.Path("TREE")}, {false, false}},
        {14, 15, {box.Path("APP.INI")}, {false}},
        {17, 18, {box.Path("SHARED.INI") + ": [Extensions] kva=old.exe ^.kva"}, {false}},
        {20, 21, {"Software\\KorvelWizardTest", "Software\\KorvelWizardTest Value Name: Path"}, {false, false}},
        {54, 55, {"Software\\KorvelWizardTest\\Tree"}, {false}},
        {23, 24, {"Software\\KorvelWizardTest Value Name: Mode=previous"}, {false}},
        {26, 27, {"Korvel App"}, {false}},
        {42, 41, {"BDE Korvel", box.Path("CLEAN.EXE /quiet"), "Unregister Korvel", "KorvelWizardTestSvc"},
         {false, false, false, false}},
    };
    return product;
}

// Every page is visited forward and back, and a selection made on a page must still show on a
// later visit.
TEST(WizardE2E, CustomWalkShowsEveryListPageAndKeepsSelections) {
    Sandbox box;
    SystemFile systemFile("KUWIZSYS.DLL");
    FullProduct product = WriteFullProduct(box, systemFile);
    Uninstaller run;
    ASSERT_TRUE(run.Start(box, product.logPath));
    ASSERT_TRUE(run.WaitWizard());
    ExpectMethodPage(run.wizard, true);
    CaptureWindow(run.wizard).Save("wizard_method");

    // Choose Custom and walk forward, selecting the first entry of every page.
    ASSERT_TRUE(Click(run.wizard, IDC_SECOND_CHOICE));
    // Each Next must land on the next page, and LB_SETSEL with TRUE and index 0 selects that
    // page's first entry; the expected flags follow.
    for (size_t p = 0; p < product.pages.size(); p++) {
        ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
        ExpectListPage(run, product.pages[p], "first visit");
        if (p == 0) CaptureWindow(run.wizard).Save("wizard_list");
        SendMessageA(run.List(), LB_SETSEL, TRUE, 0);
        product.pages[p].selected[0] = true;
    }
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ExpectFinishPage(run.wizard);
    CaptureWindow(run.wizard).Save("wizard_finish");

    // Back the same way: every page shows what was chosen on it.
    for (size_t p = product.pages.size(); p-- > 0;) {
        ASSERT_TRUE(Click(run.wizard, IDC_BACK));
        ExpectListPage(run, product.pages[p], "going back");
    }

    // Select All then Back stores every entry; the next visit shows them all selected.
    ASSERT_TRUE(Click(run.wizard, IDC_SELECT_ALL));
    // Back from the first list page leads to the method page, which now shows Custom checked.
    ASSERT_TRUE(Click(run.wizard, IDC_BACK));
    ExpectMethodPage(run.wizard, false);
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    product.pages[0].selected = {true, true};
    ExpectListPage(run, product.pages[0], "after Select All and Back");
    // Leaving by Next must also keep what the page shows, so Select None is seen again after Next
    // and Back.
    ASSERT_TRUE(Click(run.wizard, IDC_SELECT_NONE));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(Click(run.wizard, IDC_BACK));
    product.pages[0].selected = {false, false};
    ExpectListPage(run, product.pages[0], "after Select None and Next");

    EXPECT_TRUE(CancelRun(run));
}

// The wizard stands in the middle of the screen, on either build.
TEST(WizardE2E, WizardIsCentredOnTheScreen) {
    Sandbox box;
    Uninstaller run;
    ASSERT_TRUE(StartOnSmallProduct(run, box, false));
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(run.wizard, &rect));
    // The expected corner is integer-halved, e.g. a 1024-pixel screen and a 500-pixel wizard give
    // left 262.
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2) << "width " << width;
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2) << "height " << height;
    EXPECT_TRUE(CancelRun(run));
}

// With no backup in the log there is no rollback page: Automatic goes from the method page
// straight to Finish and back.
TEST(WizardE2E, AutomaticWithoutBackupsGoesStraightToFinish) {
    Sandbox box;
    Uninstaller run;
    ASSERT_TRUE(StartOnSmallProduct(run, box, false));
    ExpectMethodPage(run.wizard, true);
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ExpectFinishPage(run.wizard);
    ASSERT_TRUE(Click(run.wizard, IDC_BACK));
    ExpectMethodPage(run.wizard, true);
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    // On the finish page, Next is the Finish button.
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT)) << "Finish";
    EXPECT_TRUE(run.Exits()) << "Finish ends the wizard and the run goes on to its end";
}

// A backup in the log puts the rollback page after Automatic, with No checked at first; a Yes
// chosen there is still checked after Finish and Back.
TEST(WizardE2E, AutomaticWithBackupsOffersRollback) {
    Sandbox box;
    Uninstaller run;
    ASSERT_TRUE(StartOnSmallProduct(run, box, true));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ExpectRollbackPage(run.wizard, false);
    CaptureWindow(run.wizard).Save("wizard_rollback");
    ASSERT_TRUE(Click(run.wizard, IDC_FIRST_CHOICE));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ExpectFinishPage(run.wizard);
    ASSERT_TRUE(Click(run.wizard, IDC_BACK));
    ExpectRollbackPage(run.wizard, true);
    ASSERT_TRUE(Click(run.wizard, IDC_BACK));
    ExpectMethodPage(run.wizard, true);
    EXPECT_TRUE(CancelRun(run));
}

// /R only preselects Yes; the page is still shown and waits for the user.
TEST(WizardE2E, RollbackSwitchChecksYes) {
    Sandbox box;
    Uninstaller run;
    ASSERT_TRUE(StartOnSmallProduct(run, box, true, "/R "));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ExpectRollbackPage(run.wizard, true);
    EXPECT_TRUE(CancelRun(run));
}

TEST(WizardE2E, CancelAsksAndOnlyYesEndsTheRun) {
    Sandbox box;
    Uninstaller run;
    ASSERT_TRUE(StartOnSmallProduct(run, box, false));
    // Posted rather than clicked, so the test goes on to answer the question the click brings up.
    ASSERT_TRUE(PostClick(run.wizard, IDC_CANCEL_BUTTON));
    ASSERT_TRUE(AnswerCancelQuestion(run.process.Id(), IDNO));
    DWORD code;
    // Still running after 300 ms counts as going on.
    EXPECT_FALSE(run.process.WaitExit(300, &code)) << "No keeps the run going";
    EXPECT_TRUE(IsShown(run.wizard));
    ExpectMethodPage(run.wizard, true);

    // Esc goes through the wizard's dialog handling to the same question.
    HWND next = GetDlgItem(run.wizard, IDC_NEXT);
    // Esc is posted to the Next button as key down and up; lParam holds repeat count 1 and scan
    // code 1, and on the up message also the previous-state and transition bits.
    PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(next, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    ASSERT_TRUE(AnswerCancelQuestion(run.process.Id(), IDNO));
    EXPECT_TRUE(IsShown(run.wizard));

    // The window's close command is the third way to the question; only Yes here ends the run.
    PostMessageA(run.wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(AnswerCancelQuestion(run.process.Id(), IDYES));
    EXPECT_TRUE(run.Exits(EXIT_CANCELLED));
}

// /A runs without waiting for a page; the wizard may appear for a moment only or not be seen at
// all.
TEST(WizardE2E, AutomaticStartDoesNotWait) {
    Sandbox box;
    std::string log = WriteSmallProduct(box, false);
    Uninstaller run;
    ASSERT_TRUE(run.Start(box, "/A " + log));
    // The wizard may already be gone when looked for; when it is seen, it is the finish page.
    HWND wizard = WaitForWindow(run.process.Id(), "#32770", WIZARD_CAPTION, 2000, false);
    // IsWindow is checked again because the dialog can be destroyed between being found and being
    // read.
    if (wizard && IsWindow(wizard) && ItemText(wizard, IDC_PAGE_TITLE) == Msg(MSG_FINISH_TITLE)) {
        EXPECT_FALSE(ItemShown(wizard, IDC_NEXT));
        EXPECT_FALSE(ItemShown(wizard, IDC_BACK));
    }
    EXPECT_TRUE(run.Exits()) << "an automatic start needs no answer";
}

TEST(WizardE2E, SilentRunShowsNoWizard) {
    Sandbox box;
    std::string log = WriteSmallProduct(box, false);
    Uninstaller run;
    // The check runs after the exit, so every window the run showed is already in Shown().
    ASSERT_TRUE(run.Start(box, "/S " + log));
    EXPECT_TRUE(run.Exits());
    bool wizardSeen = false;
    for (const ShownWindow &window : run.process.Shown())
        if (window.cls == "#32770" && window.caption == WIZARD_CAPTION) wizardSeen = true;
    EXPECT_FALSE(wizardSeen);
}

TEST(WizardE2E, SettingsFileReplacesTexts) {
    Sandbox box;
    std::string log = WriteSmallProduct(box, false);
    // KUNINST.INI's [Language] entries replace single texts by message number; the title check
    // shows "|" becoming a line break, "Choose|How" read back as "Choose\r\nHow".
    box.Write("KUNINST.INI", "[Language]\r\nMsg16=Choose|How\r\nMsg47=<< Go Back\r\nMsg46=Onward >\r\n");
    Uninstaller run;
    ASSERT_TRUE(run.Start(box, log));
    ASSERT_TRUE(run.WaitWizard());
    EXPECT_EQ(run.Title(), "Choose\r\nHow");
    EXPECT_EQ(ItemText(run.wizard, IDC_BACK), "<< Go Back");
    EXPECT_EQ(ItemText(run.wizard, IDC_NEXT), "Onward >");
    EXPECT_EQ(ItemText(run.wizard, IDC_CANCEL_BUTTON), Msg(MSG_CANCEL)) << "texts not replaced stay built in";
    CaptureWindow(run.wizard).Save("wizard_settings");
    EXPECT_TRUE(CancelRun(run));
}

}  // namespace
