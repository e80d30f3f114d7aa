// The running program's own path: taken whole or not at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "base/paths.h"

namespace {

// The reference path; empty when GetModuleFileNameA fails or fills the whole buffer, since the
// path may then be cut.
std::string ModulePath() {
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

}  // namespace

// Sizes sit around the real path length, so path.size() + 1 is the smallest buffer that must be
// accepted.
TEST(OwnProgramFile, FitsOrIsRefused) {
    std::string path = ModulePath();
    if (path.empty()) GTEST_SKIP() << "the system gives no program path";
    struct Case {
        const char *context;
        size_t size;
        bool taken;
    } cases[] = {
        {"room to spare", path.size() + 10, true},
        {"exactly the path and its terminator", path.size() + 1, true},
        {"one byte short: the terminator has no room", path.size(), false},
        {"half the path", path.size() / 2, false},
        {"one byte", 1, false},
    };
    for (const Case &c : cases) {
        char buffer[MAX_PATH * 4 + 16];
        memset(buffer, 0xbd, sizeof buffer);  // sentinel: no terminator anywhere
        bool taken = OwnProgramFile(buffer, c.size);
        EXPECT_EQ(taken, c.taken) << c.context << " (size " << c.size << ", path " << path.size() << ")";
        // Even a refused call must leave a terminator within the given size, with an empty text;
        // the byte at c.size itself stays a sentinel.
        ASSERT_NE(memchr(buffer, '\0', c.size), nullptr) << c.context << ": the buffer is left unterminated";
        EXPECT_EQ(std::string(buffer), c.taken ? path : std::string()) << c.context;
        EXPECT_EQ(static_cast<unsigned char>(buffer[c.size]), 0xbd) << c.context << ": written past the buffer";
    }
}
