/*
 * Holds the storage behind the item model: twelve global lists of heap records, plus the
 * sub-system entry, the log header and the reader results. AllocateItemModel has to run first. It
 * gives each list a zeroed array of ITEM_CAPACITY pointers and allocates the two text buffers.
 * AppendItem then adds zero-filled records one at a time. FreeItemModel releases all of it and
 * sets the pointers back to null.
 */
#include "log/model.h"

#include <cstdlib>

ItemList<FileItem> PrivateFileList;
ItemList<FileItem> SystemFileList;
ItemList<EditedFileItem> EditedFileList;
ItemList<DirectoryItem> DirectoryList;
ItemList<IniFileItem> IniFileList;
ItemList<IniEditItem> IniEditList;
ItemList<RegKeyItem> RegKeyList;
ItemList<RegTreeItem> RegTreeList;
ItemList<RegEditItem> RegEditList;
ItemList<IconItem> IconList;
ItemList<ProgramItem> ProgramList;
ItemList<ServiceItem> ServiceList;
SubSystemEntry subSystem;
LogHeader logHeader;
ReaderResults readerResults;
// Zero at start as a global; only AppendItem raises it, and nothing here resets it, so callers
// compare its value before and after a read.
int32_t appendsRefused;

template <typename Item> static bool AllocateList(ItemList<Item> &list) {
    list.count = 0;
    // calloc leaves every slot null; a failed allocation leaves items null, which AppendItem and
    // FreeList both test.
    list.items = static_cast<Item **>(calloc(ITEM_CAPACITY, sizeof(Item *)));
    return list.items != nullptr;
}

template <typename Item> static void FreeList(ItemList<Item> &list) {
    if (list.items) {
        // Only the first count slots hold records.
        for (int32_t i = 0; i < list.count; i++) free(list.items[i]);
        free(list.items);
    }
    list.items = nullptr;
    list.count = 0;
}

template <typename Item> Item *AppendItem(ItemList<Item> &list) {
    // Refused when the array was never allocated or is full: at count 4095 an append succeeds and
    // makes count 4096, and the next one is refused.
    Item *item = list.items && list.count < ITEM_CAPACITY ? static_cast<Item *>(calloc(1, sizeof(Item))) : nullptr;
    if (item) list.items[list.count++] = item;
    else appendsRefused++;
    return item;
}

// The template body lives only here, so each list type used elsewhere is instantiated explicitly.
template FileItem *AppendItem(ItemList<FileItem> &);
template EditedFileItem *AppendItem(ItemList<EditedFileItem> &);
template DirectoryItem *AppendItem(ItemList<DirectoryItem> &);
template IniFileItem *AppendItem(ItemList<IniFileItem> &);
template IniEditItem *AppendItem(ItemList<IniEditItem> &);
template RegKeyItem *AppendItem(ItemList<RegKeyItem> &);
template RegTreeItem *AppendItem(ItemList<RegTreeItem> &);
template RegEditItem *AppendItem(ItemList<RegEditItem> &);
template IconItem *AppendItem(ItemList<IconItem> &);
template ProgramItem *AppendItem(ItemList<ProgramItem> &);
template ServiceItem *AppendItem(ItemList<ServiceItem> &);

bool AllocateItemModel() {
    // Every list is tried, so that FreeItemModel finds each one allocated or null.
    bool allocated[] = {AllocateList(PrivateFileList), AllocateList(SystemFileList), AllocateList(EditedFileList),
                        AllocateList(DirectoryList),   AllocateList(IniFileList),    AllocateList(IniEditList),
                        AllocateList(RegKeyList),      AllocateList(RegTreeList),    AllocateList(RegEditList),
                        AllocateList(IconList),        AllocateList(ProgramList),    AllocateList(ServiceList)};
    bool ok = true;
    // ok turns false if any list failed, while the lists that did allocate stay for FreeItemModel
    // to release.
    for (bool each : allocated) ok = ok && each;
    logHeader = LogHeader{};
    logHeader.productTitle = static_cast<char *>(calloc(TEXT_SIZE, 1));
    readerResults = ReaderResults{};
    readerResults.systemDirectory = static_cast<char *>(calloc(PATH_SIZE, 1));
    subSystem = SubSystemEntry{};
    return ok && logHeader.productTitle && readerResults.systemDirectory;
}

void FreeItemModel() {
    FreeList(PrivateFileList);
    FreeList(SystemFileList);
    FreeList(EditedFileList);
    FreeList(DirectoryList);
    FreeList(IniFileList);
    FreeList(IniEditList);
    FreeList(RegKeyList);
    FreeList(RegTreeList);
    FreeList(RegEditList);
    FreeList(IconList);
    FreeList(ProgramList);
    FreeList(ServiceList);
    // name is heap text or null; the reset also clears selected.
    free(subSystem.name);
    subSystem = SubSystemEntry{};
    free(logHeader.productTitle);
    logHeader.productTitle = nullptr;
    free(readerResults.systemDirectory);
    readerResults.systemDirectory = nullptr;
}
