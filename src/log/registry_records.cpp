// The records about the registry: trees, created keys and values, and changed values.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/text.h"
#include "log/model.h"
#include "log/scan.h"

// ---------------------------------------------------------------------------------------------
// Registry

void ReadRegTreeRecord(LogScan &scan) {
    char key[TEXT_SIZE];
    TakeValue(scan, keyword::regTree, key);
    // An empty key, or one that begins with a backslash, names a whole root: such a tree is never
    // offered, as removing it would empty the root.
    if (key[0] == '\0' || key[0] == '\\') LeaveOut(scan, kWholeRoot);
    int32_t root = 0;
    NextLogLine(scan);
    if (LineIs(scan, keyword::regRoot)) {
        if (LineWhole(scan)) root = ReadDecimal(ValueAt(scan, keyword::regRoot.size()));
        NextLogLine(scan);
    }
    KeepForMainLoop(scan);
    // "Software", "Software\Microsoft", a Run key: every program's keys live below it.
    if (!scan.recordLeftOut && IsSharedRegistryKey(root, key)) LeaveOut(scan, kSharedKey);
    if (scan.recordLeftOut) return;
    uint32_t digest = KeyDigest({key}, {root});
    Found<RegTreeItem> found = FindOrAppendIndexed(
        RegTreeList, readerIndexes.regTrees, digest,
        [root, &key](const RegTreeItem &item) { return item.root == root && EqualsNoCase(item.key, key); });
    if (!found.item) return;
    if (found.isNew) {
        CopyText(found.item->key, key);
        found.item->root = root;
    }
    found.item->index = CurrentSection();
}

// Appends one old-value string to a list of NUL-terminated strings. False, leaving the list as it
// was, when the string, its terminator and the byte that closes the list do not fit: a value cut
// short would be written back as other data.
static bool AppendOldValue(char (&list)[OLD_VALUE_SIZE], size_t &used, const char *value) {
    size_t n = strlen(value);
    if (used + n + 2 > sizeof list) return false;
    memcpy(list + used, value, n + 1);
    used += n + 1;
    return true;
}

static void ReadOldValues(LogScan &scan, RegEditItem &item) {
    size_t used = 0;
    while (LineIs(scan, keyword::regOld)) {
        if (LineWhole(scan) && !AppendOldValue(item.oldValue, used, ValueAt(scan, keyword::regOld.size())))
            LeaveOut(scan, kOldValueTooLong);
        NextLogLine(scan);
    }
    item.oldValue[used] = '\0';
    KeepForMainLoop(scan);
    memcpy(item.rollbackValue, item.oldValue, sizeof item.rollbackValue);
}

static void StoreCreatedKey(const RegEditItem &found) {
    uint32_t digest = KeyDigest({found.key, found.valueName}, {found.root});
    Found<RegKeyItem> key =
        FindOrAppendIndexed(RegKeyList, readerIndexes.regKeys, digest, [&found](const RegKeyItem &item) {
            return item.root == found.root && EqualsNoCase(item.key, found.key) &&
                   EqualsNoCase(item.valueName, found.valueName);
        });
    if (!key.item) return;
    if (key.isNew) {
        CopyText(key.item->key, found.key);
        CopyText(key.item->valueName, found.valueName);
        key.item->root = found.root;
    }
    key.item->index = found.index;
}

static void StoreChangedValue(const RegEditItem &found) {
    uint32_t digest = KeyDigest({found.key, found.valueName}, {found.root, found.type});
    Found<RegEditItem> value =
        FindOrAppendIndexed(RegEditList, readerIndexes.regEdits, digest, [&found](const RegEditItem &item) {
            return item.root == found.root && item.type == found.type && EqualsNoCase(item.key, found.key) &&
                   EqualsNoCase(item.valueName, found.valueName);
        });
    if (!value.item) return;
    if (value.isNew) {
        *value.item = found;
        return;
    }
    memcpy(value.item->rollbackValue, found.oldValue, sizeof value.item->rollbackValue);
    value.item->index = found.index;
}

void ReadRegKeyRecord(LogScan &scan) {
    static RegEditItem found;  // 4.6 KB: kept off the stack
    found = RegEditItem{};
    TakeValue(scan, keyword::regKey, found.key);
    found.index = CurrentSection();
    NextLogLine(scan);
    if (!LineIs(scan, keyword::regVal)) return LeaveOutMissing(scan, keyword::regVal), KeepForMainLoop(scan);
    NextLogLine(scan);
    // Name, type and root, each optional, only in this order.
    if (LineIs(scan, keyword::regName)) {
        TakeValue(scan, keyword::regName, found.valueName);
        NextLogLine(scan);
    }
    if (LineIs(scan, keyword::regType)) {
        if (LineWhole(scan)) found.type = ReadDecimal(ValueAt(scan, keyword::regType.size()));
        NextLogLine(scan);
    }
    if (LineIs(scan, keyword::regRoot)) {
        if (LineWhole(scan)) found.root = ReadDecimal(ValueAt(scan, keyword::regRoot.size()));
        NextLogLine(scan);
    }
    if (!LineIs(scan, keyword::regOld)) {
        KeepForMainLoop(scan);
        if (scan.recordLeftOut) return;  // a cut name must not become the key itself
        return StoreCreatedKey(found);   // no old value: the installation created it
    }
    ReadOldValues(scan, found);
    // A value whose old data cannot be kept whole is neither written back nor taken for created:
    // the uninstall leaves it as it is.
    if (scan.recordLeftOut) return;
    StoreChangedValue(found);
}

