// Wizard state and the page logic that needs no window: the page transition rule, the texts and
// controls of each page, the list entries with their selection flags, the widening arithmetic.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/sizes.h"

// Wizard pages, in the order of their numbers (the wizard state keeps the number): the method
// page, the ten list pages, the finish page and the rollback page.
enum : uint8_t {
    PAGE_METHOD = 0,
    PAGE_PRIVATE_FILES = 1,
    PAGE_SYSTEM_FILES,
    PAGE_DIRECTORIES,
    PAGE_INI_FILES,
    PAGE_INI_EDITS,
    PAGE_REG_KEYS,
    PAGE_REG_TREES,
    PAGE_REG_EDITS,
    PAGE_ICONS,
    PAGE_SUB_SYSTEMS,
    PAGE_FINISH,
    PAGE_ROLLBACK,
    PAGE_COUNT,
    PAGE_FIRST_LIST = PAGE_PRIVATE_FILES,
    PAGE_LAST_LIST = PAGE_SUB_SYSTEMS,
};
static_assert(PAGE_SUB_SYSTEMS == 10 && PAGE_FINISH == 11 && PAGE_ROLLBACK == 12,
              "the page numbers are the wizard's state");

// Uninstall methods: the ids of the method page's two radio buttons. 0 means nothing chosen yet.
enum : int32_t { METHOD_AUTOMATIC = 1000, METHOD_CUSTOM = 1001 };

// The wizard state, one for the process; the start-up, the driver and the progress display read it.
struct WizardState {
    uint8_t page;            // the page shown
    int32_t method;          // the uninstall method, 0 until the method page is left
    int32_t pageEntryCount;  // entries put into the list box of the current list page
};
extern WizardState wizardState;

// IsListPage - whether the page shows the item list box (pages 1 to 10).
inline bool IsListPage(uint8_t page) { return page >= PAGE_FIRST_LIST && page <= PAGE_LAST_LIST; }

// NextPageOf - the page transition rule. filled[p] tells whether list page p (1 to 10) has
// entries; entry 0 is not used. forward is true for Next, false for Back.
uint8_t NextPageOf(uint8_t page, int32_t method, bool forward, bool backupsPresent,
                   const bool filled[PAGE_LAST_LIST + 1]);

// PageEntryCountOf - how many entries a list page shows from the item model; 0 for other pages.
int32_t PageEntryCountOf(uint8_t page);

// StepPage - moves wizardState.page one step by the transition rule over the item model.
void StepPage(bool forward);

// BuildEntryText - the list box text of entry index of a list page, cut to size.
void BuildEntryText(uint8_t page, int32_t index, char *text, size_t size);

// EntrySelection - the selection flag of the record shown at entry index of a list page; null when
// there is no such entry.
int32_t *EntrySelection(uint8_t page, int32_t index);

// Message ids of the texts of a page: title, description, second text and radio labels; 0 where the
// page does not set that text.
struct PageTexts {
    int titleId;
    int descriptionId;
    int secondTextId;
    int firstChoiceId;
    int secondChoiceId;
};

// Visible and enabled controls of a page.
struct PageLayout {
    bool listShown;        // list box, Select All, Select None
    bool choicesShown;     // the two radio buttons
    bool secondTextShown;  // the second text
    bool backEnabled;      // Back is enabled (never hidden by the page)
};

// What a page's two radio buttons choose.
enum class PageChoice : uint8_t { none, method, rollback };

// The entries of a list page: how many there are, how entry i reads and where its selection flag
// lives (null past the end). Null functions on pages without a list.
struct PageEntries {
    int32_t (*count)();
    void (*text)(int32_t index, char *text, size_t size);
    int32_t *(*selection)(int32_t index);
};

// One page of the wizard: everything that differs from page to page.
struct PageRow {
    uint8_t page;
    PageTexts texts;
    int nextButtonId;         // the Next button's text
    PageLayout layout;
    size_t textSize;          // how much of the title and description the page shows
    bool descriptionTitled;   // the description's "%s" stands for the product title
    PageChoice choice;
    PageEntries entries;
};

// PageRowOf - the row of a page; a row with nothing shown for a number that is no page.
const PageRow &PageRowOf(uint8_t page);

// PageTextsOf - the message ids of a page's texts.
inline PageTexts PageTextsOf(uint8_t page) { return PageRowOf(page).texts; }

// NextButtonTextOf - message id of the Next button's text on a page: Finish on the finish page.
inline int NextButtonTextOf(uint8_t page) { return PageRowOf(page).nextButtonId; }

// PageLayoutOf - the visible and enabled controls of a page.
inline PageLayout PageLayoutOf(uint8_t page) { return PageRowOf(page).layout; }

// FirstChoiceChecked - whether the first radio button (Automatic, or Yes) is checked on the method
// or rollback page; the second one shows the opposite.
bool FirstChoiceChecked(uint8_t page, int32_t method, int32_t rollback);

// ExpandTitle - copies a page text into text, replacing each "%s" by the product title and "%%" by
// "%"; any other "%" stands as it is, so a replaced text can never read a missing argument.
void ExpandTitle(char *text, size_t size, const char *pattern, const char *title);

// WidenEdge - an edge moved outward by a sixth of its coordinate, truncated toward zero.
inline int32_t WidenEdge(int32_t x) { return x + x / 6; }

// CentredOrigin - where a window of the given size starts to sit centred on a screen of that size.
inline int32_t CentredOrigin(int32_t screen, int32_t size) { return (screen - size) / 2; }
