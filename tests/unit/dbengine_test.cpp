// The database engine's "UseCount" in each of the forms it is stored in.
#include <gtest/gtest.h>

#include <string>

#include "base/platform.h"
#include "engine/dbengine.h"

// A string counts in decimal after leading blanks and an optional sign, up to the first non-digit,
// within its given size; no number, or one beyond 32 bits, gives -1. A DWORD, or a binary value of
// exactly 4 bytes, is read little-endian, so bytes 01 02 00 00 give 0x201, which is 513. Other
// types and sizes give -1.
TEST(DatabaseEngine, UseCountForms) {
    struct Case {
        const char *context;
        uint32_t type;
        std::string data;
        int32_t expected;
    } cases[] = {
        {"string", REG_SZ, std::string("3\0", 2), 3},
        {"string without terminator", REG_SZ, "12", 12},
        {"string cut by its size", REG_SZ, std::string("17", 1), 1},
        {"leading blanks and a plus", REG_SZ, std::string(" \t+2\0", 5), 2},
        {"text after the number", REG_SZ, std::string("4 users\0", 8), 4},
        {"negative", REG_SZ, std::string("-1\0", 3), -1},
        {"zero", REG_SZ, std::string("0\0", 2), 0},
        {"no number", REG_SZ, std::string("many\0", 5), -1},
        {"empty string", REG_SZ, std::string("\0", 1), -1},
        {"no data", REG_SZ, "", -1},
        {"largest count", REG_SZ, std::string("2147483647\0", 11), 2147483647},
        {"beyond 32 bits", REG_SZ, std::string("2147483648\0", 11), -1},
        {"far beyond", REG_SZ, std::string("99999999999999999999\0", 21), -1},
        {"DWORD", REG_DWORD, std::string("\x02\x00\x00\x00", 4), 2},
        {"DWORD of several bytes", REG_DWORD, std::string("\x01\x02\x00\x00", 4), 0x201},
        {"DWORD of the wrong size", REG_DWORD, std::string("\x02\x00", 2), -1},
        {"binary of 4 bytes", REG_BINARY, std::string("\x01\x00\x00\x00", 4), 1},
        {"binary of 3 bytes", REG_BINARY, std::string("\x01\x00\x00", 3), -1},
        {"binary of 8 bytes", REG_BINARY, std::string(8, '\x01'), -1},
        {"expandable string", REG_EXPAND_SZ, std::string("2\0", 2), -1},
        {"multi-string", REG_MULTI_SZ, std::string("2\0\0", 3), -1},
    };
    for (const Case &c : cases) {
        // A sentinel after the data: nothing beyond the given size may be read.
        std::string buffer = c.data + "9";
        // The size passed leaves out the sentinel, so "17" given one byte reads as 1.
        int32_t count = UseCountFromValue(c.type, reinterpret_cast<const unsigned char *>(buffer.data()),
                                          static_cast<uint32_t>(c.data.size()));
        EXPECT_EQ(count, c.expected) << c.context;
    }
}
