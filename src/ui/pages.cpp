/*
 * Builds the wizard's page table and moves between its pages. Each row of kPages gives a page's
 * message ids, layout, text size and choice kind, plus three entry callbacks (count, text,
 * selection). The list pages get those callbacks from templates bound to one item list and one
 * text function; the sub-systems page joins the sub-system's name, the programs and the services
 * into one run of entries. StepPage marks which list pages have entries and passes that to
 * NextPageOf, which writes the next page into wizardState. ExpandTitle fills a title pattern's %s.
 */
#include "ui/pages.h"

#include <cstring>
#include <string_view>

#include "base/message_ids.h"
#include "log/model.h"
#include "base/text.h"

// StepPage reads page and method from here and writes the new page back.
WizardState wizardState;

namespace {

// A changed registry value shows at most this much of its old value after a value name.
constexpr int VALUE_SHOWN_AFTER_NAME = 255;

// Every list callback goes through this, so a negative index, an index past count or a list with
// no items gives null: no text is written and there is no selection.
template <typename Item> Item *RecordAt(const ItemList<Item> &list, int32_t index) {
    if (!list.items || index < 0 || index >= list.count) return nullptr;
    return list.items[index];
}

// The first string of a list of strings held in a field, never read past the field.
std::string_view FirstString(const char *field, size_t size) {
    // strnlen stops at the field's size, so a field with no terminator reads as the whole field.
    return std::string_view(field, strnlen(field, size));
}

// How the entries of each kind of record read.

template <typename Item> void PathText(const Item &item, char *text, size_t size) { CopyText(text, size, item.path); }

void DirectoryText(const DirectoryItem &item, char *text, size_t size) {
    std::string_view path = FirstString(item.path, sizeof item.path);
    // An empty path stays empty and gives an empty text.
    if (!path.empty()) path.remove_suffix(1);  // the trailing backslash is not shown
    CopyText(text, size, path);
}

void IniEditText(const IniEditItem &item, char *text, size_t size) {
    // Reads as "file: [section] key=old value", with the old value that the edit replaced.
    FormatText(text, size, "%s: [%s] %s=%s", item.file, item.section, item.key, item.oldValue);
}

void RegKeyText(const RegKeyItem &item, char *text, size_t size) {
    // A record with no value name stands for the key itself, so only the key is shown.
    if (item.valueName[0] == '\0') {
        CopyText(text, size, item.key);
        return;
    }
    FormatText(text, size, "%s Value Name: %s", item.key, item.valueName);
}

void RegTreeText(const RegTreeItem &item, char *text, size_t size) { CopyText(text, size, item.key); }

void RegEditText(const RegEditItem &item, char *text, size_t size) {
    // The value is passed with %.*s and its length, so it is read only within the field.
    std::string_view value = FirstString(item.oldValue, sizeof item.oldValue);
    if (item.valueName[0] == '\0') {
        FormatText(text, size, "%s=%.*s", item.key, static_cast<int>(value.size()), value.data());
        return;
    }
    // Only the form with a value name is bounded. For example, a 300-character old value shows its
    // first 255 characters; without a value name the whole value is shown, up to the text size.
    if (value.size() > VALUE_SHOWN_AFTER_NAME) value.remove_suffix(value.size() - VALUE_SHOWN_AFTER_NAME);
    FormatText(text, size, "%s Value Name: %s=%.*s", item.key, item.valueName, static_cast<int>(value.size()),
               value.data());
}

void IconText(const IconItem &item, char *text, size_t size) { CopyText(text, size, item.name); }

// The entries of a page that shows one item list, one entry per record.
template <typename Item, ItemList<Item> &list> int32_t ListCount() { return list.count; }

template <typename Item, ItemList<Item> &list, void (*read)(const Item &, char *, size_t)>
void ListText(int32_t index, char *text, size_t size) {
    // An invalid index leaves text as it was; BuildEntryText has already made it empty.
    if (const Item *item = RecordAt(list, index)) read(*item, text, size);
}

template <typename Item, ItemList<Item> &list> int32_t *ListSelection(int32_t index) {
    Item *item = RecordAt(list, index);
    // The pointer goes into the record itself, so a checkbox change is stored on the record.
    return item ? &item->selected : nullptr;
}

// The list and the text function are template arguments, so each page gets its own three functions
// with no state at run time.
template <typename Item, ItemList<Item> &list, void (*read)(const Item &, char *, size_t)>
constexpr PageEntries kListEntries = {ListCount<Item, list>, ListText<Item, list, read>, ListSelection<Item, list>};

// The sub-systems page lists the sub-system's name (when there is one), then the programs, then
// the services.
enum class SubSystemSource { none, subSystemEntry, program, service };

struct SubSystemSlot {
    SubSystemSource source;
    int32_t index;  // record index within its list
};

// With a name, 2 programs and 3 services: entry 0 is the name, entries 1 and 2 are programs 0 and
// 1, entries 3 to 5 are services 0 to 2, and entry 6 or a negative entry is none.
SubSystemSlot SubSystemSlotOf(int32_t entry) {
    int32_t offset = subSystem.name ? 1 : 0;
    if (entry < 0) return {SubSystemSource::none, 0};
    if (entry < offset) return {SubSystemSource::subSystemEntry, 0};
    entry -= offset;
    if (entry < ProgramList.count) return {SubSystemSource::program, entry};
    entry -= ProgramList.count;
    if (entry < ServiceList.count) return {SubSystemSource::service, entry};
    return {SubSystemSource::none, 0};
}

// This has to match the ranges of SubSystemSlotOf, or the last entries would map to none.
int32_t SubSystemCount() { return (subSystem.name ? 1 : 0) + ProgramList.count + ServiceList.count; }

void SubSystemText(int32_t index, char *text, size_t size) {
    SubSystemSlot slot = SubSystemSlotOf(index);
    switch (slot.source) {
    case SubSystemSource::subSystemEntry:
        CopyText(text, size, subSystem.name);
        return;
    case SubSystemSource::program: {
        const ProgramItem &item = *ProgramList.items[slot.index];
        // A program with no display name is shown by its program field.
        CopyText(text, size, item.name[0] != '\0' ? item.name : item.program);
        return;
    }
    case SubSystemSource::service:
        CopyText(text, size, ServiceList.items[slot.index]->name);
        return;
    case SubSystemSource::none:
        break;
    }
}

// Uses the same mapping as SubSystemText, so an entry's text and its checkbox refer to the same
// record.
int32_t *SubSystemSelection(int32_t index) {
    SubSystemSlot slot = SubSystemSlotOf(index);
    switch (slot.source) {
    case SubSystemSource::subSystemEntry: return &subSystem.selected;
    case SubSystemSource::program: return &ProgramList.items[slot.index]->selected;
    case SubSystemSource::service: return &ServiceList.items[slot.index]->selected;
    case SubSystemSource::none: break;
    }
    return nullptr;
}

// Layouts: list pages show the list; the method and rollback pages their two choices and the
// second text; the finish page its second text. Back is disabled on the method page only.
constexpr PageLayout kListLayout = {true, false, false, true};
constexpr PageLayout kMethodLayout = {false, true, true, false};
constexpr PageLayout kFinishLayout = {false, false, true, true};
constexpr PageLayout kRollbackLayout = {false, true, true, true};
constexpr PageEntries kNoEntries = {nullptr, nullptr, nullptr};

// A list page: its title and description (the sub-systems page has its ids the other way round
// from the rest, as the message table numbers them).
constexpr PageRow ListPage(uint8_t page, int titleId, int descriptionId, PageEntries entries) {
    // Every list page has only its title and description ids (the other three are 0), a Next
    // button, the list layout and TEXT_SIZE.
    return {page, {titleId, descriptionId, 0, 0, 0}, MSG_NEXT, kListLayout, TEXT_SIZE, false,
            PageChoice::none, entries};
}

// The wizard's pages, one row each, in the order of their numbers.
constexpr PageRow kPages[] = {
    {PAGE_METHOD, {MSG_METHOD_TITLE, MSG_WELCOME_TEXT, MSG_METHOD_TEXT, MSG_AUTOMATIC, MSG_CUSTOM}, MSG_NEXT,
     kMethodLayout, LONG_TEXT_SIZE, true, PageChoice::method, kNoEntries},
    ListPage(PAGE_PRIVATE_FILES, MSG_PRIVATE_FILES_TITLE, MSG_PRIVATE_FILES_TEXT,
             kListEntries<FileItem, PrivateFileList, PathText<FileItem>>),
    ListPage(PAGE_SYSTEM_FILES, MSG_SYSTEM_FILES_TITLE, MSG_SYSTEM_FILES_TEXT,
             kListEntries<FileItem, SystemFileList, PathText<FileItem>>),
    ListPage(PAGE_DIRECTORIES, MSG_DIRECTORIES_TITLE, MSG_DIRECTORIES_TEXT,
             kListEntries<DirectoryItem, DirectoryList, DirectoryText>),
    ListPage(PAGE_INI_FILES, MSG_INI_FILES_TITLE, MSG_INI_FILES_TEXT,
             kListEntries<IniFileItem, IniFileList, PathText<IniFileItem>>),
    ListPage(PAGE_INI_EDITS, MSG_INI_EDITS_TITLE, MSG_INI_EDITS_TEXT,
             kListEntries<IniEditItem, IniEditList, IniEditText>),
    ListPage(PAGE_REG_KEYS, MSG_REG_KEYS_TITLE, MSG_REG_KEYS_TEXT, kListEntries<RegKeyItem, RegKeyList, RegKeyText>),
    ListPage(PAGE_REG_TREES, MSG_REG_TREES_TITLE, MSG_REG_TREES_TEXT,
             kListEntries<RegTreeItem, RegTreeList, RegTreeText>),
    ListPage(PAGE_REG_EDITS, MSG_REG_EDITS_TITLE, MSG_REG_EDITS_TEXT,
             kListEntries<RegEditItem, RegEditList, RegEditText>),
    ListPage(PAGE_ICONS, MSG_ICONS_TITLE, MSG_ICONS_TEXT, kListEntries<IconItem, IconList, IconText>),
    ListPage(PAGE_SUB_SYSTEMS, MSG_SUBSYSTEMS_TITLE, MSG_SUBSYSTEMS_TEXT,
             {SubSystemCount, SubSystemText, SubSystemSelection}),
    {PAGE_FINISH, {MSG_FINISH_TITLE, MSG_READY_TEXT, MSG_FINISH_TEXT, 0, 0}, MSG_FINISH, kFinishLayout,
     LONG_TEXT_SIZE, true, PageChoice::none, kNoEntries},
    // The rollback text names no product: it is shown as written.
    {PAGE_ROLLBACK, {MSG_ROLLBACK_TITLE, MSG_ROLLBACK_TEXT, MSG_ROLLBACK_ADVICE, MSG_YES, MSG_NO}, MSG_NEXT,
     kRollbackLayout, LONG_TEXT_SIZE, false, PageChoice::rollback, kNoEntries},
};

// Checked at compile time: row i is page i, and there is exactly one row per page, so PageRowOf
// can index kPages directly.
constexpr bool RowsInPageOrder() {
    for (size_t i = 0; i < sizeof kPages / sizeof kPages[0]; i++) {
        if (kPages[i].page != i) return false;
    }
    return sizeof kPages / sizeof kPages[0] == PAGE_COUNT;
}
static_assert(RowsInPageOrder(), "one row per page, at the index of its number");

// The row for any page number from PAGE_COUNT up. It has no entry callbacks, so its count is 0,
// its text is empty and it has no selection.
constexpr PageRow kNoPage = {PAGE_COUNT, {0, 0, 0, 0, 0}, 0, {false, false, false, false}, 0, false,
                             PageChoice::none, kNoEntries};

}  // namespace

const PageRow &PageRowOf(uint8_t page) { return page < PAGE_COUNT ? kPages[page] : kNoPage; }

uint8_t NextPageOf(uint8_t page, int32_t method, bool forward, bool backupsPresent,
                   const bool filled[PAGE_LAST_LIST + 1]) {
    // The automatic method skips every list page. Going forward with backups present, it runs
    // method, then rollback, then finish, and finish stays finish. Going back from finish it
    // reaches method, again through rollback when backups are present.
    if (method == METHOD_AUTOMATIC) {
        uint8_t end = forward ? PAGE_FINISH : PAGE_METHOD;
        if (page == end) return end;
        if (page == PAGE_ROLLBACK) return end;
        return backupsPresent ? uint8_t(PAGE_ROLLBACK) : end;
    }
    for (;;) {
        // The custom method steps one page at a time and returns the first page that is the method
        // page, past the last list page, or a list page that has entries.
        page = static_cast<uint8_t>(forward ? page + 1 : page - 1);
        if (page == PAGE_METHOD) return page;
        // This test comes before filled is read, so filled is never indexed past PAGE_LAST_LIST.
        // Going forward from finish lands here, so it stays on finish.
        if (page > PAGE_LAST_LIST) return PAGE_FINISH;
        if (filled[page]) return page;
    }
}

int32_t PageEntryCountOf(uint8_t page) {
    const PageEntries &entries = PageRowOf(page).entries;
    return entries.count ? entries.count() : 0;
}

void StepPage(bool forward) {
    bool filled[PAGE_LAST_LIST + 1] = {};
    // The marks are worked out again on every step, so a list that has become empty is skipped.
    // Entries below PAGE_FIRST_LIST stay false.
    for (uint8_t page = PAGE_FIRST_LIST; page <= PAGE_LAST_LIST; page++) filled[page] = PageEntryCountOf(page) > 0;
    wizardState.page =
        NextPageOf(wizardState.page, wizardState.method, forward, readerResults.backupsPresent != 0, filled);
}

void BuildEntryText(uint8_t page, int32_t index, char *text, size_t size) {
    CopyText(text, size, "");  // no such entry: an empty text
    const PageEntries &entries = PageRowOf(page).entries;
    if (entries.text) entries.text(index, text, size);
}

int32_t *EntrySelection(uint8_t page, int32_t index) {
    const PageEntries &entries = PageRowOf(page).entries;
    // Pages with no selection callback, such as the method, finish and rollback pages, give null.
    return entries.selection ? entries.selection(index) : nullptr;
}

bool FirstChoiceChecked(uint8_t page, int32_t method, int32_t rollback) {
    // On the rollback page the first choice means rollback. On every other page it means any
    // method other than custom.
    if (PageRowOf(page).choice == PageChoice::rollback) return rollback != 0;
    return method != METHOD_CUSTOM;
}

void ExpandTitle(char *text, size_t size, const char *pattern, const char *title) {
    // With size 0 nothing is written. Otherwise the text is built up by bounded appends. For
    // example, "%s Setup 100%%" with title "App" gives "App Setup 100%".
    if (size == 0) return;
    text[0] = '\0';
    std::string_view rest(pattern);
    while (!rest.empty()) {
        size_t percent = rest.find('%');
        // A pattern with no more percent signs, or one that ends in a lone percent sign, is copied
        // as it stands.
        if (percent == std::string_view::npos || percent + 1 >= rest.size()) {
            AppendText(text, size, rest);
            return;
        }
        // Views made directly rather than with substr, which would bring exception code along.
        AppendText(text, size, std::string_view(rest.data(), percent));
        char kind = rest[percent + 1];
        if (kind == 's') AppendText(text, size, title);
        else if (kind == '%') AppendText(text, size, "%");
        else AppendText(text, size, std::string_view(rest.data() + percent, 2));
        // Goes past the percent sign and the character after it, so a character inserted from %%
        // is not read again.
        rest.remove_prefix(percent + 2);
    }
}
