// Fuzz target for the registry value data made from a recorded value text. The value buffer is a
// heap block of exactly the given size, so that a read or write past it is caught, and the data
// is checked against what each type code must give.
//
// Input: one byte of type code (as a signed number), two bytes of buffer size (1 to 1,100), then
// the buffer's bytes (zero-filled when the input is shorter).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/regdata.h"
#include "log/model.h"

namespace {
constexpr size_t kLargestBuffer = 1100;

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<unsigned char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes a binary value text stands for: its hexadecimal digits in pairs, others passed over.
std::string ModelBinary(const std::string &text) {
    std::string bytes;
    int high = -1;
    for (unsigned char c : text) {
        int digit = HexValue(c);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    return bytes;
}

// The 32-bit number a DWORD text stands for: blanks, one sign, decimal digits, wrapping.
uint32_t ModelNumber(const std::string &text) {
    size_t i = 0;
    while (i < text.size() && strchr(" \t\n\v\f\r", text[i])) i++;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) i++;
    uint64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) number = (number * 10 + (text[i] - '0')) & 0xFFFFFFFFu;
    return static_cast<uint32_t>(negative ? (0 - number) & 0xFFFFFFFFu : number);
}

// The length of the string list up to and with the empty string that closes it, within size.
size_t ModelListSize(const char *value, size_t size) {
    for (size_t i = 0; i < size; i++) {
        if (value[i] == '\0' && (i == 0 || value[i - 1] == '\0')) return i + 1;
    }
    return size;
}

void Check(int32_t type, const char *original, char *value, size_t size, bool made, uint32_t dataSize) {
    std::string first(original, strnlen(original, size));
    if (made != (type >= 0 && type < TYPE_CODE_COUNT)) abort();
    if (!made) {
        if (memcmp(original, value, size) != 0) abort();  // an unknown type changes nothing
        return;
    }
    if (dataSize > size) abort();
    switch (type) {
    case TYPE_SZ:
    case TYPE_EXPAND_SZ:
        if (dataSize != (first.size() < size ? first.size() + 1 : size)) abort();
        break;
    case TYPE_MULTI_SZ:
        if (dataSize != ModelListSize(original, size)) abort();
        break;
    case TYPE_DWORD: {
        if (dataSize != (size < 4 ? 0u : 4u)) abort();
        uint32_t number = ModelNumber(first);
        for (uint32_t byte = 0; byte < dataSize; byte++) {
            if (static_cast<unsigned char>(value[byte]) != ((number >> (8 * byte)) & 0xFF)) abort();
        }
        break;
    }
    case TYPE_BINARY: {
        std::string bytes = ModelBinary(first);
        if (dataSize != bytes.size() || memcmp(value, bytes.data(), bytes.size()) != 0) abort();
        break;
    }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    int32_t type = static_cast<int8_t>(data[0]);
    size_t bufferSize = 1 + (static_cast<size_t>(data[1]) << 8 | data[2]) % kLargestBuffer;
    char *value = static_cast<char *>(calloc(bufferSize, 1));
    memcpy(value, data + 3, size - 3 < bufferSize ? size - 3 : bufferSize);
    std::string original(value, bufferSize);
    uint32_t dataSize = 0xBDBDBDBDu;
    bool made = MakeRegistryData(type, value, bufferSize, &dataSize);
    Check(type, original.data(), value, bufferSize, made, dataSize);
    free(value);
    return 0;
}
