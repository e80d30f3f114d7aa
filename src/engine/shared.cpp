#include "engine/shared.h"

#include "base/platform.h"
#include "base/sizes.h"
#include "engine/gate.h"
#include "log/model.h"

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int32_t ParseDecimalCount(const char *text, size_t size) {
    size_t i = 0;
    while (i < size && IsBlank(text[i])) i++;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Kept just past the 32-bit range, so that a long run of digits can neither overflow nor wrap.
    const int64_t limit = int64_t{INT32_MAX} + 1;
    int64_t value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; i++) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

int32_t SharedCountOf(uint32_t type, const unsigned char *data, size_t size) {
    switch (type) {
    case REG_SZ:
        return ParseDecimalCount(reinterpret_cast<const char *>(data), size);
    case REG_DWORD:
    case REG_BINARY:
        // A shorter value would leave bytes of no meaning in the count: it holds none.
        if (size != 4) return -1;
        return static_cast<int32_t>(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                                    uint32_t{data[3]} << 24);
    default:
        return -1;
    }
}

// The count of path in the open key; -1 when there is no value, it is too long or holds no count.
static int32_t ReadSharedCount(HKEY key, const char *path) {
    unsigned char data[TEXT_SIZE];  // longer data holds no count
    DWORD type = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, path, nullptr, &type, data, &size) != ERROR_SUCCESS) return -1;
    return SharedCountOf(type, data, size);
}

// The counters' key while a SharedCountersHeld exists, otherwise null.
static HKEY heldCounters;

SharedCountersHeld::SharedCountersHeld() {
    if (heldCounters) return;
    opened_ = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, REGISTRY_ACCESS, &heldCounters) == ERROR_SUCCESS;
    if (!opened_) heldCounters = nullptr;  // each call opens the key itself, as without a hold
}

SharedCountersHeld::~SharedCountersHeld() {
    if (!opened_) return;
    RegCloseKey(heldCounters);
    heldCounters = nullptr;
}

// The counters' key: the held one, or opened now with access. False when there is none.
static bool OpenCounters(REGSAM access, HKEY *key) {
    *key = heldCounters;
    return heldCounters || RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, access, key) == ERROR_SUCCESS;
}

static void CloseCounters(HKEY key) {
    if (key != heldCounters) RegCloseKey(key);
}

int32_t SharedCountOfFile(const char *path) {
    HKEY key = nullptr;
    if (!OpenCounters(KEY_QUERY_VALUE, &key)) return -1;
    int32_t count = ReadSharedCount(key, path);
    CloseCounters(key);
    return count;
}

// Without the rights to change the counters (a user who may only read the key), the count is read
// all the same: a file still used by other programs must not count as not shared and go.
static int32_t CountOnlyRead(const char *path) {
    int32_t count = SharedCountOfFile(path);
    if (count > 1) return SHARED_STILL_USED;  // nothing is lowered: the key cannot be written
    return count == 1 ? SHARED_LAST_USE : SHARED_NOT_COUNTED;
}

int32_t LowerSharedCount(const char *path) {
    HKEY key = nullptr;
    if (!OpenCounters(REGISTRY_ACCESS, &key)) return CountOnlyRead(path);  // no key at all: not counted
    int32_t count = ReadSharedCount(key, path);
    int32_t result = SHARED_NOT_COUNTED;
    if (count == 1) {
        result = SHARED_LAST_USE;
    } else if (count > 1) {
        DWORD lowered = static_cast<DWORD>(count - 1);
        // A failed write keeps the old count; the file is still in use either way.
        GateSetRegistryValue(key, ROOT_LOCAL_MACHINE, kSharedDllsKey, path, REG_DWORD,
                             reinterpret_cast<const BYTE *>(&lowered), sizeof lowered);
        result = SHARED_STILL_USED;
    }
    CloseCounters(key);
    return result;
}

void RemoveSharedCount(const char *path) {
    HKEY key = nullptr;
    if (!OpenCounters(REGISTRY_ACCESS, &key)) return;
    // A failure leaves the count; the answer stands all the same.
    GateDeleteRegistryValue(key, ROOT_LOCAL_MACHINE, kSharedDllsKey, path);
    CloseCounters(key);
}
