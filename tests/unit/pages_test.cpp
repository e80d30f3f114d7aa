// The wizard's page logic: transitions, entry texts and selections, page texts and layout,
// title expansion and the widening arithmetic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/message_ids.h"
#include "log/model.h"
#include "base/text.h"
#include "ui/pages.h"

namespace {

// Each test starts from an empty item model and frees it afterwards.
class PagesTest : public ::testing::Test {
protected:
    // wizardState is shared by the page functions, so it goes back to its default values before
    // and after each test.
    void SetUp() override {
        ASSERT_TRUE(AllocateItemModel());
        wizardState = WizardState{};
    }
    // The sub-system name is a strdup copy owned by the test, freed before the model; setting it
    // to null lets a second TearDown, as the sub-systems test makes, run without freeing it twice.
    void TearDown() override {
        free(subSystem.name);
        subSystem.name = nullptr;
        FreeItemModel();
        wizardState = WizardState{};
    }
};

// Frees any earlier name first, so setting it in several cases leaks nothing.
void SetSubSystemName(const char *name) {
    free(subSystem.name);
    subSystem.name = strdup(name);
}

// The 0xbd fill means any terminator in the result can only come from BuildEntryText.
std::string EntryText(uint8_t page, int32_t index) {
    char text[LONG_TEXT_SIZE];
    memset(text, 0xbd, sizeof text);
    BuildEntryText(page, index, text, sizeof text);
    return text;
}

// Filled list pages as a bit mask: bit p for page p.
struct TransitionCase {
    const char *context;
    uint8_t page;
    int32_t method;
    bool forward;
    bool backups;
    // Bit p set means list page p has entries; only bits 1 to 10 are read, so 0x7fe marks every
    // list page.
    unsigned filledMask;
    uint8_t expected;
};

// Page(3) is 8, the bit of page 3 in filledMask.
constexpr unsigned Page(int p) { return 1u << p; }

TEST(PageTransition, FollowsTheMethodBackupsAndFilledPages) {
    // NextPageOf takes method, direction, backups and filled pages as arguments, so no model is
    // needed. Automatic moves among method, rollback (only with backups) and finish and ignores
    // filled pages; custom visits filled pages in order and never rollback. Next on finish and
    // Back on method stay put for automatic, while custom wraps Back round to finish.
    const TransitionCase cases[] = {
        {"automatic, no backups: method -> finish", PAGE_METHOD, METHOD_AUTOMATIC, true, false, Page(1), PAGE_FINISH},
        {"automatic, no backups: finish back -> method", PAGE_FINISH, METHOD_AUTOMATIC, false, false, Page(1), PAGE_METHOD},
        {"automatic: finish stays on Next", PAGE_FINISH, METHOD_AUTOMATIC, true, true, 0, PAGE_FINISH},
        {"automatic: method stays on Back", PAGE_METHOD, METHOD_AUTOMATIC, false, true, 0, PAGE_METHOD},
        {"automatic, backups: method -> rollback", PAGE_METHOD, METHOD_AUTOMATIC, true, true, 0, PAGE_ROLLBACK},
        {"automatic, backups: rollback -> finish", PAGE_ROLLBACK, METHOD_AUTOMATIC, true, true, 0, PAGE_FINISH},
        {"automatic, backups: finish back -> rollback", PAGE_FINISH, METHOD_AUTOMATIC, false, true, 0, PAGE_ROLLBACK},
        {"automatic, backups: rollback back -> method", PAGE_ROLLBACK, METHOD_AUTOMATIC, false, true, 0, PAGE_METHOD},
        {"automatic never shows a list page", PAGE_METHOD, METHOD_AUTOMATIC, true, false, 0x7fe, PAGE_FINISH},
        {"custom, all empty: method -> finish", PAGE_METHOD, METHOD_CUSTOM, true, false, 0, PAGE_FINISH},
        {"custom, all empty: finish back -> method", PAGE_FINISH, METHOD_CUSTOM, false, false, 0, PAGE_METHOD},
        {"custom never shows rollback", PAGE_METHOD, METHOD_CUSTOM, true, true, 0, PAGE_FINISH},
        {"custom, only page 10: method -> 10", PAGE_METHOD, METHOD_CUSTOM, true, false, Page(10), 10},
        {"custom, only page 10: 10 -> finish", 10, METHOD_CUSTOM, true, false, Page(10), PAGE_FINISH},
        {"custom, only page 10: finish back -> 10", PAGE_FINISH, METHOD_CUSTOM, false, false, Page(10), 10},
        {"custom, only page 10: 10 back -> method", 10, METHOD_CUSTOM, false, false, Page(10), PAGE_METHOD},
        {"custom, pages 1 and 3: method -> 1", PAGE_METHOD, METHOD_CUSTOM, true, false, Page(1) | Page(3), 1},
        {"custom, pages 1 and 3: 1 -> 3 skips 2", 1, METHOD_CUSTOM, true, false, Page(1) | Page(3), 3},
        {"custom, pages 1 and 3: 3 -> finish", 3, METHOD_CUSTOM, true, false, Page(1) | Page(3), PAGE_FINISH},
        {"custom, pages 1 and 3: finish back -> 3", PAGE_FINISH, METHOD_CUSTOM, false, false, Page(1) | Page(3), 3},
        {"custom, pages 1 and 3: 3 back -> 1", 3, METHOD_CUSTOM, false, false, Page(1) | Page(3), 1},
        {"custom, pages 1 and 3: 1 back -> method", 1, METHOD_CUSTOM, false, false, Page(1) | Page(3), PAGE_METHOD},
        {"custom, every page: 9 -> 10", 9, METHOD_CUSTOM, true, false, 0x7fe, 10},
        {"custom: Back on the method page wraps round to finish", PAGE_METHOD, METHOD_CUSTOM, false, false, 0, PAGE_FINISH},
        {"nothing chosen counts as custom", PAGE_METHOD, 0, true, true, Page(2), 2},
    };
    for (const TransitionCase &c : cases) {
        // Index 0 is unused so that filled[p] belongs to page p.
        bool filled[11] = {};
        for (int p = 1; p <= 10; p++) filled[p] = (c.filledMask & Page(p)) != 0;
        uint8_t got = NextPageOf(c.page, c.method, c.forward, c.backups, filled);
        EXPECT_EQ(got, c.expected) << c.context << ": got page " << int(got);
    }
}

TEST_F(PagesTest, SubSystemsPageIsFilledByAnyOfItsThreeSources) {
    // Exactly one of the three sources is set in each case.
    struct Case {
        const char *context;
        bool name, program, service;
    } cases[] = {
        {"sub-system name", true, false, false},
        {"program", false, true, false},
        {"service", false, false, true},
    };
    for (const Case &c : cases) {
        // The fixture sets up once per test, so each case tears down and sets up again to start
        // from empty lists and no name.
        TearDown();
        SetUp();
        if (c.name) SetSubSystemName("BDE");
        if (c.program) AppendItem(ProgramList);
        if (c.service) AppendItem(ServiceList);
        wizardState.method = METHOD_CUSTOM;
        wizardState.page = PAGE_METHOD;
        // Any one source fills the sub-systems page: custom Next from the method page lands there,
        // Next again reaches finish, and Back returns to it.
        StepPage(true);
        EXPECT_EQ(wizardState.page, PAGE_SUB_SYSTEMS) << c.context << ": got page " << int(wizardState.page);
        StepPage(true);
        EXPECT_EQ(wizardState.page, PAGE_FINISH) << c.context << ": got page " << int(wizardState.page);
        StepPage(false);
        EXPECT_EQ(wizardState.page, PAGE_SUB_SYSTEMS) << c.context << ": got page " << int(wizardState.page);
    }
}

TEST_F(PagesTest, StepPageReadsListsAndBackups) {
    // These fill only pages 2 and 9.
    AppendItem(SystemFileList);
    AppendItem(IconList);
    wizardState.method = METHOD_CUSTOM;
    // Unlike NextPageOf, StepPage reads the filled lists itself; from the reset state it visits
    // only pages 2 and 9 before finish.
    const uint8_t forward[] = {2, 9, PAGE_FINISH};
    for (uint8_t expected : forward) {
        StepPage(true);
        EXPECT_EQ(wizardState.page, expected) << "forward: got page " << int(wizardState.page);
    }
    // StepPage also reads readerResults.backupsPresent and the current method, so with backups an
    // automatic Back from finish goes to rollback.
    readerResults.backupsPresent = 1;
    wizardState.method = METHOD_AUTOMATIC;
    StepPage(false);
    EXPECT_EQ(wizardState.page, PAGE_ROLLBACK) << "automatic Back with backups: got " << int(wizardState.page);
}

TEST_F(PagesTest, EntryTextsFollowTheRecordKind) {
    CopyText(AppendItem(PrivateFileList)->path, "C:\\APP\\APP.EXE");
    CopyText(AppendItem(SystemFileList)->path, "C:\\WINDOWS\\SYSTEM\\APP.DLL");
    CopyText(AppendItem(DirectoryList)->path, "C:\\APP\\DATA\\");
    CopyText(AppendItem(IniFileList)->path, "C:\\WINDOWS\\APP.INI");
    IniEditItem *ini = AppendItem(IniEditList);
    CopyText(ini->file, "C:\\WINDOWS\\WIN.INI");
    CopyText(ini->section, "Extensions");
    CopyText(ini->key, "app");
    CopyText(ini->oldValue, "old.exe ^.app");
    CopyText(AppendItem(RegKeyList)->key, "Software\\Korvel\\App");
    RegKeyItem *named = AppendItem(RegKeyList);
    CopyText(named->key, "Software\\Korvel\\App");
    CopyText(named->valueName, "Path");
    CopyText(AppendItem(RegTreeList)->key, "Software\\Korvel");
    RegEditItem *edit = AppendItem(RegEditList);
    CopyText(edit->key, "Software\\Korvel\\App");
    CopyText(edit->valueName, "Mode");
    memcpy(edit->oldValue, "first\0second\0", 14);  // only the first string is shown
    RegEditItem *unnamed = AppendItem(RegEditList);
    CopyText(unnamed->key, "Software\\Korvel\\Default");
    CopyText(unnamed->oldValue, "value");
    IconItem *icon = AppendItem(IconList);
    CopyText(icon->group, "Korvel");
    CopyText(icon->name, "Korvel App");
    CopyText(icon->command, "C:\\APP\\APP.EXE");

    // The directory's trailing backslash is dropped, a key with a value name adds Value Name:, an
    // edit adds =old value, an INI edit shows file: [section] key=old value and an icon only its
    // name; an index outside the list or a page without one gives an empty text.
    struct Case {
        uint8_t page;
        int32_t index;
        const char *expected;
    } cases[] = {
        {PAGE_PRIVATE_FILES, 0, "C:\\APP\\APP.EXE"},
        {PAGE_SYSTEM_FILES, 0, "C:\\WINDOWS\\SYSTEM\\APP.DLL"},
        {PAGE_DIRECTORIES, 0, "C:\\APP\\DATA"},
        {PAGE_INI_FILES, 0, "C:\\WINDOWS\\APP.INI"},
        {PAGE_INI_EDITS, 0, "C:\\WINDOWS\\WIN.INI: [Extensions] app=old.exe ^.app"},
        {PAGE_REG_KEYS, 0, "Software\\Korvel\\App"},
        {PAGE_REG_KEYS, 1, "Software\\Korvel\\App Value Name: Path"},
        {PAGE_REG_TREES, 0, "Software\\Korvel"},
        {PAGE_REG_EDITS, 0, "Software\\Korvel\\App Value Name: Mode=first"},
        {PAGE_REG_EDITS, 1, "Software\\Korvel\\Default=value"},
        {PAGE_ICONS, 0, "Korvel App"},
        {PAGE_PRIVATE_FILES, 1, ""},  // past the end
        {PAGE_REG_KEYS, -1, ""},      // before the start
        {PAGE_FINISH, 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EntryText(c.page, c.index), c.expected) << "page " << int(c.page) << " entry " << c.index;
    }
}

// 300 characters go into oldValue: after a value name the changed value is cut to 255, while
// without one all 300 follow the =.
TEST_F(PagesTest, ChangedValueIsCutAfterAValueNameOnly) {
    std::string value(300, 'v');
    RegEditItem *named = AppendItem(RegEditList);
    CopyText(named->key, "K");
    CopyText(named->valueName, "N");
    CopyText(named->oldValue, value);
    RegEditItem *unnamed = AppendItem(RegEditList);
    // Same key and value, but no value name.
    CopyText(unnamed->key, "K");
    CopyText(unnamed->oldValue, value);

    EXPECT_EQ(EntryText(PAGE_REG_EDITS, 0), "K Value Name: N=" + std::string(255, 'v'));
    EXPECT_EQ(EntryText(PAGE_REG_EDITS, 1), "K=" + value);
}

TEST_F(PagesTest, EntryTextStaysWithinItsBuffer) {
    RegEditItem *edit = AppendItem(RegEditList);
    // The key takes all but its terminator and the value all but its two closing zeros, giving an
    // entry long enough to be cut.
    memset(edit->key, 'k', sizeof edit->key - 1);
    memset(edit->oldValue, 'v', sizeof edit->oldValue - 2);  // one long string, then the closing empty one
    // Sixteen sentinel bytes lie beyond the LONG_TEXT_SIZE given to BuildEntryText.
    char text[LONG_TEXT_SIZE + 16];
    memset(text, 0xbd, sizeof text);
    BuildEntryText(PAGE_REG_EDITS, 0, text, LONG_TEXT_SIZE);
    // LONG_TEXT_SIZE - 1 characters and the terminator exactly fill the given size.
    EXPECT_EQ(strlen(text), size_t(LONG_TEXT_SIZE - 1)) << "entry is cut to 1023 characters";
    for (size_t i = LONG_TEXT_SIZE; i < sizeof text; i++)
        EXPECT_EQ(static_cast<unsigned char>(text[i]), 0xbd) << "written past the buffer at " << i;
}

TEST_F(PagesTest, SubSystemsPageListsNameThenProgramsThenServices) {
    SetSubSystemName("BDE");
    // A program with a name is listed by that name, one without by its command; the name entry
    // comes first, then programs, then services.
    ProgramItem *named = AppendItem(ProgramList);
    CopyText(named->program, "C:\\APP\\CLEAN.EXE /u");
    CopyText(named->name, "Clean up");
    CopyText(AppendItem(ProgramList)->program, "C:\\APP\\UNREG.EXE");
    CopyText(AppendItem(ServiceList)->name, "KorvelSvc");

    EXPECT_EQ(PageEntryCountOf(PAGE_SUB_SYSTEMS), 4);
    const char *expected[] = {"BDE", "Clean up", "C:\\APP\\UNREG.EXE", "KorvelSvc"};
    // EntrySelection returns the address of each entry's record field, so pointers are compared,
    // not values.
    int32_t *flags[] = {&subSystem.selected, &ProgramList.items[0]->selected, &ProgramList.items[1]->selected,
                        &ServiceList.items[0]->selected};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(EntryText(PAGE_SUB_SYSTEMS, i), expected[i]) << "entry " << i;
        EXPECT_EQ(EntrySelection(PAGE_SUB_SYSTEMS, i), flags[i]) << "entry " << i;
    }
    EXPECT_EQ(EntrySelection(PAGE_SUB_SYSTEMS, 4), nullptr);

    // Without a name every entry moves down one place and the count drops to 3.
    free(subSystem.name);
    subSystem.name = nullptr;
    EXPECT_EQ(PageEntryCountOf(PAGE_SUB_SYSTEMS), 3);
    EXPECT_EQ(EntrySelection(PAGE_SUB_SYSTEMS, 0), &ProgramList.items[0]->selected)
        << "without a sub-system name entry 0 is the first program";
    EXPECT_EQ(EntrySelection(PAGE_SUB_SYSTEMS, 2), &ServiceList.items[0]->selected);
}

TEST_F(PagesTest, EntrySelectionPointsAtTheRecordOfEachListPage) {
    // Indexed by page, so pages 1 to 9 each get one record in their own list; index 0 stays null.
    int32_t *expected[10] = {};
    expected[1] = &AppendItem(PrivateFileList)->selected;
    expected[2] = &AppendItem(SystemFileList)->selected;
    expected[3] = &AppendItem(DirectoryList)->selected;
    expected[4] = &AppendItem(IniFileList)->selected;
    expected[5] = &AppendItem(IniEditList)->selected;
    expected[6] = &AppendItem(RegKeyList)->selected;
    expected[7] = &AppendItem(RegTreeList)->selected;
    expected[8] = &AppendItem(RegEditList)->selected;
    expected[9] = &AppendItem(IconList)->selected;
    // Page p's one entry must select its own record, and index 1 is already past the end.
    for (uint8_t page = 1; page <= 9; page++) {
        EXPECT_EQ(PageEntryCountOf(page), 1) << "page " << int(page);
        EXPECT_EQ(EntrySelection(page, 0), expected[page]) << "page " << int(page);
        EXPECT_EQ(EntrySelection(page, 1), nullptr) << "page " << int(page);
    }
    // Pages without a list have no entries and no selection.
    EXPECT_EQ(PageEntryCountOf(PAGE_METHOD), 0);
    EXPECT_EQ(EntrySelection(PAGE_ROLLBACK, 0), nullptr);
}

TEST(PageContent, TextsLayoutAndChoicesByPage) {
    struct Case {
        uint8_t page;
        // Text ids are title, description, second text and two choice labels, 0 where the page has
        // none; the layout flags are list, choices, second text and Back enabled, in that order.
        PageTexts texts;
        int nextText;
        PageLayout layout;
    } cases[] = {
        {PAGE_METHOD, {MSG_METHOD_TITLE, MSG_WELCOME_TEXT, MSG_METHOD_TEXT, MSG_AUTOMATIC, MSG_CUSTOM}, 
         MSG_NEXT, {false, true, true, false}},
        {PAGE_PRIVATE_FILES, {MSG_PRIVATE_FILES_TITLE, MSG_PRIVATE_FILES_TEXT, 0, 0, 0}, 
         MSG_NEXT, {true, false, false, true}},
        {PAGE_SYSTEM_FILES, {MSG_SYSTEM_FILES_TITLE, MSG_SYSTEM_FILES_TEXT, 0, 0, 0}, 
         MSG_NEXT, {true, false, false, true}},
        {PAGE_DIRECTORIES, {MSG_DIRECTORIES_TITLE, MSG_DIRECTORIES_TEXT, 0, 0, 0}, 
         MSG_NEXT, {true, false, false, true}},
        {PAGE_INI_FILES, {MSG_INI_FILES_TITLE, MSG_INI_FILES_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_INI_EDITS, {MSG_INI_EDITS_TITLE, MSG_INI_EDITS_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_REG_KEYS, {MSG_REG_KEYS_TITLE, MSG_REG_KEYS_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_REG_TREES, {MSG_REG_TREES_TITLE, MSG_REG_TREES_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_REG_EDITS, {MSG_REG_EDITS_TITLE, MSG_REG_EDITS_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_ICONS, {MSG_ICONS_TITLE, MSG_ICONS_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_SUB_SYSTEMS, {MSG_SUBSYSTEMS_TITLE, MSG_SUBSYSTEMS_TEXT, 0, 0, 0}, MSG_NEXT, {true, false, false, true}},
        {PAGE_FINISH, {MSG_FINISH_TITLE, MSG_READY_TEXT, MSG_FINISH_TEXT, 0, 0}, 
         MSG_FINISH, {false, false, true, true}},
        {PAGE_ROLLBACK, {MSG_ROLLBACK_TITLE, MSG_ROLLBACK_TEXT, MSG_ROLLBACK_ADVICE, MSG_YES, MSG_NO}, 
         MSG_NEXT, {false, true, true, true}},
    };
    // Only the method page has Back disabled and only the finish page labels Next as Finish;
    // method and rollback are the pages with choices.
    for (const Case &c : cases) {
        PageTexts t = PageTextsOf(c.page);
        EXPECT_EQ(t.titleId, c.texts.titleId) << "page " << int(c.page);
        EXPECT_EQ(t.descriptionId, c.texts.descriptionId) << "page " << int(c.page);
        EXPECT_EQ(t.secondTextId, c.texts.secondTextId) << "page " << int(c.page);
        EXPECT_EQ(t.firstChoiceId, c.texts.firstChoiceId) << "page " << int(c.page);
        EXPECT_EQ(t.secondChoiceId, c.texts.secondChoiceId) << "page " << int(c.page);
        EXPECT_EQ(NextButtonTextOf(c.page), c.nextText) << "page " << int(c.page);
        PageLayout l = PageLayoutOf(c.page);
        EXPECT_EQ(l.listShown, c.layout.listShown) << "page " << int(c.page);
        EXPECT_EQ(l.choicesShown, c.layout.choicesShown) << "page " << int(c.page);
        EXPECT_EQ(l.secondTextShown, c.layout.secondTextShown) << "page " << int(c.page);
        EXPECT_EQ(l.backEnabled, c.layout.backEnabled) << "page " << int(c.page);
    }
}

// On the method page the first choice is checked unless custom is chosen, so method 0 shows it
// checked; on the rollback page only the rollback value counts, and any nonzero value, 7 included,
// checks it.
TEST(PageContent, FirstChoiceFollowsMethodOrRollback) {
    struct Case {
        uint8_t page;
        int32_t method, rollback;
        bool expected;
    } cases[] = {
        {PAGE_METHOD, 0, 1, true},  // nothing chosen yet shows Automatic
        {PAGE_METHOD, METHOD_AUTOMATIC, 0, true},
        {PAGE_METHOD, METHOD_CUSTOM, 1, false},
        {PAGE_ROLLBACK, METHOD_AUTOMATIC, 0, false},
        {PAGE_ROLLBACK, METHOD_AUTOMATIC, 1, true},
        {PAGE_ROLLBACK, METHOD_CUSTOM, 7, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FirstChoiceChecked(c.page, c.method, c.rollback), c.expected)
            << "page " << int(c.page) << " method " << c.method << " rollback " << c.rollback;
    }
}

// Only %s takes the title and %% becomes %; any other mark, and a lone % at the end, is copied as
// it stands.
TEST(PageContent, ExpandTitleReplacesOnlyTitleMarks) {
    struct Case {
        const char *pattern;
        const char *expected;
    } cases[] = {
        {"Welcome to the %s uninstall program.", "Welcome to the Korvel App uninstall program."},
        {"%s and %s", "Korvel App and Korvel App"},
        {"100%% sure", "100% sure"},
        {"%d %n %x", "%d %n %x"},  // a replaced text cannot make the formatter read arguments
        {"ends with %", "ends with %"},
        {"", ""},
    };
    // Sentinel fill, so each expected text must come with its own terminator.
    for (const Case &c : cases) {
        char text[LONG_TEXT_SIZE];
        memset(text, 0xbd, sizeof text);
        ExpandTitle(text, sizeof text, c.pattern, "Korvel App");
        EXPECT_STREQ(text, c.expected) << "pattern \"" << c.pattern << "\"";
    }

    char small[16 + 8];
    memset(small, 0xbd, sizeof small);
    // A 16-byte buffer holds the first 15 characters, which end just before %s, so the title does
    // not appear; bytes 16 onward must stay sentinels.
    ExpandTitle(small, 16, "Welcome to the %s uninstall", "Korvel App");
    EXPECT_STREQ(small, "Welcome to the ") << "cut to 15 characters";
    for (size_t i = 16; i < sizeof small; i++)
        EXPECT_EQ(static_cast<unsigned char>(small[i]), 0xbd) << "written past the buffer at " << i;
}

// WidenEdge adds edge / 6 with C++ truncation: 126 + 21 = 147, 6 + 1 = 7, 5 + 0 = 5, and -7 + (-1)
// = -8 while -5 + 0 = -5.
TEST(Widening, AddsASixthTruncatedTowardZero) {
    struct Case {
        int32_t edge, expected;
    } cases[] = {
        {126, 147}, {186, 217}, {0, 0}, {5, 5}, {6, 7}, {-7, -8}, {-5, -5},
    };
    for (const Case &c : cases) EXPECT_EQ(WidenEdge(c.edge), c.expected) << "edge " << c.edge;

    // CentredOrigin halves the gap between the two sizes: (1024 - 467) / 2 = 557 / 2 = 278.
    EXPECT_EQ(CentredOrigin(1024, 467), 278);
    EXPECT_EQ(CentredOrigin(640, 641), 0) << "-1 / 2 truncates toward zero";
    // When the second size exceeds the first the origin goes negative: (640 - 700) / 2 = -30.
    EXPECT_EQ(CentredOrigin(640, 700), -30);
}

}  // namespace
