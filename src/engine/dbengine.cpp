#include "engine/dbengine.h"

#include "base/platform.h"

namespace {
int32_t LittleEndian32(const unsigned char *data) {
    uint32_t value = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    return static_cast<int32_t>(value);
}

// The decimal number at the start of text (size bytes, terminated or not), as the C runtime reads
// one; -1 when there is none or it does not fit 32 bits.
int32_t DecimalCount(const unsigned char *text, uint32_t size) {
    uint32_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) i++;
    bool negative = i < size && text[i] == '-';
    if (i < size && (text[i] == '-' || text[i] == '+')) i++;
    int64_t value = 0;
    uint32_t digits = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; i++, digits++) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return -1;  // not a count anyone wrote: leave the engine alone
    }
    if (digits == 0) return -1;
    return static_cast<int32_t>(negative ? -value : value);
}
}  // namespace

int32_t UseCountFromValue(uint32_t type, const unsigned char *data, uint32_t size) {
    if (type == REG_SZ) return DecimalCount(data, size);
    if ((type == REG_DWORD || type == REG_BINARY) && size == 4) return LittleEndian32(data);
    return -1;
}
