// The records about the registry: trees, created keys and values, and changed values.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/text.h"
#include "log/model.h"
#include "log/scan.h"

const char kCodeNotNumber[] = "the code is not a decimal number: read as 0 it would name the classes root or a string";
const char kUnknownRoot[] = "the root code is not one of 0 to 4: it names no root";
const char kUnknownType[] = "the type code is not one of 0 to 4: there is no type to write the old value back with";
const char kNotDword[] = "the old value is not a DWORD (a decimal number from -2147483648 to 4294967295 on one line)";
const char kNotBinary[] = "the old value is not binary data (pairs of hexadecimal digits on one line, commas or blanks between)";

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A whole decimal number: blanks, an optional sign, digits, blanks; nothing else. False for any
// other text, and for a number beyond 32 bits with its sign.
bool ParseWholeNumber(const char *text, int64_t &value) {
    while (IsBlank(*text)) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    if (*text < '0' || *text > '9') return false;
    value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        if (value > UINT32_MAX) return false;
    }
    while (IsBlank(*text)) text++;
    if (*text) return false;
    if (negative) value = -value;
    return value >= INT32_MIN;
}
}  // namespace

// Takes a root or type code from its line: a whole decimal number below count. Leaves the record
// out otherwise; the code is then 0 and unused.
static int32_t TakeCode(LogScan &scan, std::string_view keyword, int32_t count, const char *unknown) {
    if (!LineWhole(scan)) return 0;
    int64_t value = 0;
    if (!ParseWholeNumber(ValueAt(scan, keyword.size()), value)) return LeaveOut(scan, kCodeNotNumber), 0;
    if (value < 0 || value >= count) return LeaveOut(scan, unknown), 0;
    return static_cast<int32_t>(value);
}

// Whether the old value strings are data of the type: the reason why not, or null.
static const char *OldValueMisfit(int32_t type, const char *value) {
    bool oneLine = value[strlen(value) + 1] == '\0';
    switch (type) {
    case TYPE_DWORD: {
        int64_t number = 0;
        return oneLine && ParseWholeNumber(value, number) ? nullptr : kNotDword;
    }
    case TYPE_BINARY: {
        size_t digits = 0;
        for (const char *c = value; *c; c++) {
            if (IsHexDigit(*c)) digits++;
            else if (*c != ',' && !IsBlank(*c)) return kNotBinary;
        }
        return oneLine && digits % 2 == 0 ? nullptr : kNotBinary;
    }
    default: return nullptr;  // text: a string takes its first line, a multi-string every line
    }
}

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
    if (FollowUpIs(scan, keyword::regRoot)) {
        root = TakeCode(scan, keyword::regRoot, ROOT_CODE_COUNT, kUnknownRoot);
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
    while (FollowUpIs(scan, keyword::regOld)) {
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
    if (!FollowUpIs(scan, keyword::regVal)) return LeaveOutMissing(scan, keyword::regVal), KeepForMainLoop(scan);
    NextLogLine(scan);
    // Name, type and root, each optional, only in this order.
    if (FollowUpIs(scan, keyword::regName)) {
        TakeValue(scan, keyword::regName, found.valueName);
        NextLogLine(scan);
    }
    if (FollowUpIs(scan, keyword::regType)) {
        // Any number: a created value's type is not kept; a changed value's is checked below.
        found.type = TakeCode(scan, keyword::regType, INT32_MAX, kUnknownType);
        NextLogLine(scan);
    }
    if (FollowUpIs(scan, keyword::regRoot)) {
        found.root = TakeCode(scan, keyword::regRoot, ROOT_CODE_COUNT, kUnknownRoot);
        NextLogLine(scan);
    }
    if (!FollowUpIs(scan, keyword::regOld)) {
        KeepForMainLoop(scan);
        if (scan.recordLeftOut) return;  // a cut name must not become the key itself
        return StoreCreatedKey(found);   // no old value: the installation created it
    }
    ReadOldValues(scan, found);
    if (found.type >= TYPE_CODE_COUNT) LeaveOut(scan, kUnknownType);
    if (const char *misfit = OldValueMisfit(found.type, found.oldValue)) LeaveOut(scan, misfit);
    // A value whose old data cannot be kept whole, or is no data of its type, is neither written
    // back nor taken for created: the uninstall leaves it as it is.
    if (scan.recordLeftOut) return;
    StoreChangedValue(found);
}


namespace {
// A changed value's record by the digest of its key, value name and root, and its place in the list.
struct Keyed {
    uint32_t digest;
    int32_t position;
};
Keyed keyed[ITEM_CAPACITY];  // the digested records of RegEditList, sorted with CompareKeyed
int32_t keyedCount;
bool undigested;             // a changed value whose key has no digest: compared in full

// By digest, then by place in the list (for qsort; bsearch with a position of -1 finds a digest).
int CompareKeyed(const void *a, const void *b) {
    const Keyed &x = *static_cast<const Keyed *>(a), &y = *static_cast<const Keyed *>(b);
    if (x.digest != y.digest) return x.digest < y.digest ? -1 : 1;
    if (x.position < 0 || y.position < 0) return 0;
    return x.position < y.position ? -1 : x.position > y.position;
}

// Whether two records, created or changed, are about the same value.
template <typename A, typename B> bool SameValue(const A &a, const B &b) {
    return a.root == b.root && EqualsNoCase(a.key, b.key) && EqualsNoCase(a.valueName, b.valueName);
}

uint32_t ValueDigest(const char *key, const char *valueName, int32_t root) { return KeyDigest({key, valueName}, {root}); }

// Sorts the changed values' records by their value (C library's qsort: no code of its own in the
// program).
void KeyChangedValues() {
    keyedCount = 0;
    undigested = false;
    for (int32_t i = 0; i < RegEditList.count; i++) {
        const RegEditItem &edit = *RegEditList.items[i];
        if (uint32_t digest = ValueDigest(edit.key, edit.valueName, edit.root)) keyed[keyedCount++] = {digest, i};
        else undigested = true;
    }
    qsort(keyed, static_cast<size_t>(keyedCount), sizeof keyed[0], CompareKeyed);
}

// A value that any section records with its old value was there before the first installation:
// a record of another section that takes it for created would have the uninstall delete it, so
// that record goes. The changed record writes the earliest old value back.
void DropCreatedValuesThatExisted() {
    int32_t kept = 0;
    for (int32_t i = 0; i < RegKeyList.count; i++) {
        RegKeyItem *created = RegKeyList.items[i];
        Keyed wanted = {ValueDigest(created->key, created->valueName, created->root), -1};
        bool mayMatch = undigested || !wanted.digest ||
                        bsearch(&wanted, keyed, static_cast<size_t>(keyedCount), sizeof keyed[0], CompareKeyed);
        if (mayMatch && FindItem(RegEditList, [created](const RegEditItem &edit) { return SameValue(edit, *created); })) {
            free(created);
            continue;
        }
        RegKeyList.items[kept++] = created;
    }
    RegKeyList.count = kept;
    readerIndexes.regKeys.count = 0;  // the records moved: none keeps its digest
}

// A value recorded as changed in several sections under different type codes is one record per
// type, restored first to last. The record of the earliest section holds the value that was there
// before the first installation: it goes last, so that a full uninstall ends with that value
// rather than one an installation wrote. (A rollback acts only on the last section's record.) A key
// without a digest is rare (names outside plain text): its records keep their order.
void PutEarliestOldValuesLast() {
    static int32_t group[ITEM_CAPACITY];
    bool moved = false;
    for (int32_t start = 0; start < keyedCount;) {
        int32_t end = start + 1;
        while (end < keyedCount && keyed[end].digest == keyed[start].digest) end++;
        // Within one digest, each value's records in their order, reversed among their places.
        for (int32_t i = start; i < end; i++) {
            if (keyed[i].position < 0) continue;
            const RegEditItem &first = *RegEditList.items[keyed[i].position];
            int32_t members = 0;
            for (int32_t j = i; j < end; j++) {
                if (keyed[j].position < 0 || !SameValue(first, *RegEditList.items[keyed[j].position])) continue;
                group[members++] = keyed[j].position;
                keyed[j].position = -1;
            }
            for (int32_t a = 0, b = members - 1; a < b; a++, b--) {
                RegEditItem *swapped = RegEditList.items[group[a]];
                RegEditList.items[group[a]] = RegEditList.items[group[b]];
                RegEditList.items[group[b]] = swapped;
                moved = true;
            }
        }
        start = end;
    }
    if (moved) readerIndexes.regEdits.count = 0;  // the records moved: none keeps its digest
}
}  // namespace

void SettleValueRecords() {
    KeyChangedValues();
    DropCreatedValuesThatExisted();
    PutEarliestOldValuesLast();
}
