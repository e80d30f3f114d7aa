// SharedDLLs counters: the forms a count is stored in, and lowering counts in the machine's
// SharedDLLs key (our host registry natively, the real one under Wine). Every test uses value
// names of its own and removes them before and after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#ifdef _WIN32
#include <sddl.h>
#endif
#include "base/sizes.h"
#include "engine/shared.h"
#include "ui/prompt_text.h"

namespace {

// Tests how a SharedDLLs count is read from text and from registry data of each type, how the
// removal prompt is put together, and how LowerSharedCount, RemoveSharedCount and
// SharedCountOfFile act on the machine's kSharedDllsKey. LowerSharedCount returns
// SHARED_STILL_USED after writing back a count above 1 minus one, SHARED_LAST_USE for a count of
// 1, and SHARED_NOT_COUNTED otherwise; only RemoveSharedCount deletes a value. The SharedCounters
// fixture gives each test value names under a prefix built from the test's name and deletes each
// name both when it is handed out and in TearDown. SharedCountersHeld keeps the key open for the
// calls made while it lives. On Windows, ReadOnlyCounters swaps the key's access list for a
// read-only one for one scope and then puts the old list back.
struct ParseCase {
    const char *context;
    std::string text;
    int32_t count;
};

TEST(SharedCount, DecimalText) {
    using namespace std::string_literals;
    // Each text is passed with its full std::string size. In the embedded-terminator case this
    // checks that the terminator, not the size, ends the number, and the last two rows check that
    // values past the range saturate at the int32 limits.
    const ParseCase cases[] = {
        {"plain", "3", 3},
        {"one", "1", 1},
        {"leading blanks", " \t 12", 12},
        {"plus sign", "+7", 7},
        {"negative", "-2", -2},
        {"stops at the first other character", "42abc", 42},
        {"no digits", "abc", 0},
        {"empty", "", 0},
        {"sign alone", "-", 0},
        {"blank between sign and digits", "- 5", 0},
        {"hexadecimal is not read", "0x10", 0},
        {"zero", "0", 0},
        {"terminator ends it", "12\0" "34"s, 12},
        {"largest", "2147483647", 2147483647},
        {"past the range stands at the limit", "99999999999999999999", 2147483647},
        {"smallest", "-2147483648", INT32_MIN},
        {"below the range stands at the limit", "-99999999999999999999", INT32_MIN},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(ParseDecimalCount(c.text.data(), c.text.size()), c.count) << c.context << ": \"" << c.text << "\"";

    // Text without a terminator is read only within its size.
    char unterminated[4] = {'1', '2', '3', '4'};
    // Only 2 of the 4 digits are within the size, so the result is 12.
    EXPECT_EQ(ParseDecimalCount(unterminated, 2), 12);
}

struct FormCase {
    const char *context;
    uint32_t type;
    std::vector<unsigned char> data;
    int32_t count;
};

TEST(SharedCount, DataForms) {
    // REG_DWORD and REG_BINARY count only at exactly 4 bytes, read least significant byte first.
    // REG_SZ is read as decimal within its size, with or without a terminator. Other types give -1
    // even when they hold digits. A real dword of 0xFFFFFFFF also gives -1, so -1 alone does not
    // tell a bad form from a negative count.
    const FormCase cases[] = {
        {"text", REG_SZ, {'3', 0}, 3},
        {"text, no terminator", REG_SZ, {'5'}, 5},
        {"text without digits", REG_SZ, {'x', 0}, 0},
        {"dword", REG_DWORD, {2, 0, 0, 0}, 2},
        {"dword, higher bytes", REG_DWORD, {0x01, 0x02, 0x03, 0x04}, 0x04030201},
        {"dword, negative", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {"dword of 2 bytes", REG_DWORD, {1, 0}, -1},
        {"binary of 4 bytes", REG_BINARY, {1, 0, 0, 0}, 1},
        {"binary of 8 bytes", REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"binary of 3 bytes", REG_BINARY, {1, 0, 0}, -1},
        {"expandable text", REG_EXPAND_SZ, {'3', 0}, -1},
        {"multiple texts", REG_MULTI_SZ, {'3', 0, 0}, -1},
    };
    for (const FormCase &c : cases)
        EXPECT_EQ(SharedCountOf(c.type, c.data.data(), c.data.size()), c.count) << c.context;
}

TEST(SharedPrompt, TextIsQuestionWithPathThenAdvice) {
    char text[LONG_TEXT_SIZE];
    // The buffer is filled with a mark first, so a missing terminator would show up as stray bytes
    // in the comparison.
    memset(text, 0xbd, sizeof text);
    // The path replaces the %s in the format, and the question is added after the formatted text.
    ComposeSharedPrompt(text, sizeof text, "File:\n\n%s\n\nSure? ", "Remove it?", "C:\\WINDOWS\\SYSTEM\\A.DLL");
    EXPECT_STREQ(text, "File:\n\nC:\\WINDOWS\\SYSTEM\\A.DLL\n\nSure? Remove it?");

    // A question from the settings file is never read as a format.
    ComposeSharedPrompt(text, sizeof text, "%d %s %n 100%%", "", "P");
    EXPECT_STREQ(text, "%d P %n 100%");

    // Cut to the buffer, nothing written past it.
    char small[24 + 8];
    memset(small, 0xbd, sizeof small);
    // Size 24 leaves 23 characters: "Q C:\PATH " is 10 of them, and 13 are left for the advice,
    // "and the advic". The terminator comes last.
    ComposeSharedPrompt(small, 24, "Q %s ", "and the advice that follows", "C:\\PATH");
    EXPECT_EQ(std::string(small), "Q C:\\PATH and the advic");
    for (size_t i = 24; i < sizeof small; i++)
        EXPECT_EQ(static_cast<unsigned char>(small[i]), 0xbd) << "byte " << i;
}

// The machine's SharedDLLs key, with value names of one test.
class SharedCounters : public ::testing::Test {
protected:
    std::string prefix;
    std::vector<std::string> names;

    void SetUp() override {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Value names in this key are file paths. The prefix keeps one test's names apart from
        // every other test's names.
        prefix = std::string("C:\\kutest\\shared\\") + info->name() + "\\";
        HKEY key = nullptr;
        // Made when the system has none yet; it is the system's, so it stays.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    void TearDown() override {
        for (const std::string &name : names) Delete(name);
    }

    // The name is recorded before it is deleted, so TearDown removes it even if the test fails.
    // Deleting it first means a value left by an interrupted run cannot decide a case.
    std::string Name(const std::string &file) {
        names.push_back(prefix + file);
        Delete(names.back());
        return names.back();
    }

    static void Delete(const std::string &name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
        RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }

    static bool Set(const std::string &name, DWORD type, const std::vector<unsigned char> &data) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
        LONG status = RegSetValueExA(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    // The value as it stands: present, its type and bytes.
    struct Value {
        bool present = false;
        DWORD type = 0;
        std::vector<unsigned char> data;
    };
    // A value larger than the 512-byte buffer makes the query fail and reads as not present. The
    // longest value in these tests is 302 bytes.
    static Value Get(const std::string &name) {
        Value value;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
        unsigned char data[512];
        DWORD size = sizeof data;
        if (RegQueryValueExA(key, name.c_str(), nullptr, &value.type, data, &size) == ERROR_SUCCESS) {
            value.present = true;
            value.data.assign(data, data + size);
        }
        RegCloseKey(key);
        return value;
    }
};

// The terminator is part of the data and of its size, as REG_SZ values are usually stored.
std::vector<unsigned char> Text(const std::string &text) {
    std::vector<unsigned char> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// The bytes come least significant first, in the layout a REG_DWORD is stored in on Windows and
// the one SharedCountOf reads.
std::vector<unsigned char> Dword(uint32_t n) {
    return {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n >> 16),
            static_cast<unsigned char>(n >> 24)};
}

struct CounterCase {
    const char *file;
    DWORD type;
    std::vector<unsigned char> data;
    int32_t result;
    std::vector<unsigned char> after;  // the REG_DWORD left when lowered; otherwise the value is unchanged
};

TEST_F(SharedCounters, EveryForm) {
    // Traced: "  12 copies" reads as 12 and is written back as 11. A count of 1 reports the last
    // use but leaves the value at 1. binary8 is not counted even though its first 4 bytes hold 3.
    // The text of 302 bytes, "3" followed by 300 blanks, is not counted either.
    const CounterCase cases[] = {
        {"text3.dll", REG_SZ, Text("3"), SHARED_STILL_USED, Dword(2)},
        {"text-blank.dll", REG_SZ, Text("  12 copies"), SHARED_STILL_USED, Dword(11)},
        {"dword2.dll", REG_DWORD, Dword(2), SHARED_STILL_USED, Dword(1)},
        {"binary5.dll", REG_BINARY, Dword(5), SHARED_STILL_USED, Dword(4)},
        {"text1.dll", REG_SZ, Text("1"), SHARED_LAST_USE, {}},
        {"dword1.dll", REG_DWORD, Dword(1), SHARED_LAST_USE, {}},
        {"binary1.dll", REG_BINARY, Dword(1), SHARED_LAST_USE, {}},
        {"zero.dll", REG_DWORD, Dword(0), SHARED_NOT_COUNTED, {}},
        {"negative.dll", REG_SZ, Text("-4"), SHARED_NOT_COUNTED, {}},
        {"negative-dword.dll", REG_DWORD, Dword(0xFFFFFFFE), SHARED_NOT_COUNTED, {}},
        {"no-digits.dll", REG_SZ, Text("many"), SHARED_NOT_COUNTED, {}},
        {"binary8.dll", REG_BINARY, {3, 0, 0, 0, 0, 0, 0, 0}, SHARED_NOT_COUNTED, {}},
        {"expand.dll", REG_EXPAND_SZ, Text("3"), SHARED_NOT_COUNTED, {}},
        {"too-long.dll", REG_SZ, Text("3" + std::string(300, ' ')), SHARED_NOT_COUNTED, {}},
    };
    for (const CounterCase &c : cases) {
        std::string name = Name(c.file);
        ASSERT_TRUE(Set(name, c.type, c.data)) << c.file;
        EXPECT_EQ(LowerSharedCount(name.c_str()), c.result) << c.file;
        Value after = Get(name);
        EXPECT_TRUE(after.present) << c.file << ": a count is removed only by RemoveSharedCount";
        // A lowered count is always written back as REG_DWORD, whatever type it was stored as.
        if (c.result == SHARED_STILL_USED) {
            EXPECT_EQ(after.type, DWORD{REG_DWORD}) << c.file << ": written back as a number";
            EXPECT_EQ(after.data, c.after) << c.file;
        } else {
            EXPECT_EQ(after.type, c.type) << c.file << ": left as it was";
            EXPECT_EQ(after.data, c.data) << c.file << ": left as it was";
        }
    }
}

TEST_F(SharedCounters, MissingValueIsNotCounted) {
    std::string name = Name("absent.dll");
    EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_NOT_COUNTED);
    EXPECT_FALSE(Get(name).present) << "nothing is created";
}

TEST_F(SharedCounters, LastUseIsRemoved) {
    std::string name = Name("last.dll");
    std::string other = Name("other.dll");
    ASSERT_TRUE(Set(name, REG_DWORD, Dword(1)));
    ASSERT_TRUE(Set(other, REG_DWORD, Dword(1)));
    ASSERT_EQ(LowerSharedCount(name.c_str()), SHARED_LAST_USE);
    RemoveSharedCount(name.c_str());
    EXPECT_FALSE(Get(name).present);
    EXPECT_TRUE(Get(other).present) << "only the named counter goes";
    RemoveSharedCount(name.c_str());  // once more: nothing left to remove, and no harm
    EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_NOT_COUNTED);
}

TEST_F(SharedCounters, CountsDownToTheLastUse) {
    std::string name = Name("down.dll");
    ASSERT_TRUE(Set(name, REG_SZ, Text("3")));
    EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_STILL_USED);
    EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_STILL_USED);
    // Traced: 3 is lowered to 2 and then to 1, and each count is written as a dword. The third
    // call finds 1 and reports the last use.
    EXPECT_EQ(Get(name).data, Dword(1));
    EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_LAST_USE);
}

TEST_F(SharedCounters, HeldKeyServesEveryCallWithTheValuesAsTheyStand) {
    std::string name = Name("held.dll");
    ASSERT_TRUE(Set(name, REG_SZ, Text("3")));
    {
        // While counters lives, the calls use its open key. The change made behind it with Set is
        // still seen, so the values are read again on each call.
        SharedCountersHeld counters;
        EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_STILL_USED);
        // SharedCountOfFile reads the count without lowering it: 2, after 3 was lowered once.
        EXPECT_EQ(SharedCountOfFile(name.c_str()), 2);
        ASSERT_TRUE(Set(name, REG_DWORD, Dword(1)));  // changed elsewhere while the key is held
        EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_LAST_USE);
        RemoveSharedCount(name.c_str());
        EXPECT_FALSE(Get(name).present);
    }
    // Released: each call opens the key again.
    ASSERT_TRUE(Set(name, REG_DWORD, Dword(2)));
    EXPECT_EQ(LowerSharedCount(name.c_str()), SHARED_STILL_USED);
    EXPECT_EQ(Get(name).data, Dword(1));
}

#ifdef _WIN32
// The counters' key as a user without write rights to it sees it: only reading is allowed. The
// key's own rights are put back at scope end.
class ReadOnlyCounters {
public:
    // The key is opened only to read and replace its access list. saved becomes true only if the
    // old list was read, the new one was built and the new one was set. Only then does the
    // destructor restore the old list.
    ReadOnlyCounters() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, READ_CONTROL | WRITE_DAC, &key) != ERROR_SUCCESS) return;
        DWORD size = sizeof saved_;
        PSECURITY_DESCRIPTOR readOnly = nullptr;
        saved = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_, &size) == ERROR_SUCCESS &&
                ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly,
                                                                     nullptr) &&
                RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
        // The descriptor from ConvertStringSecurityDescriptorToSecurityDescriptorA is LocalAlloc
        // memory, so it is freed with LocalFree whether or not setting it worked.
        if (readOnly) LocalFree(readOnly);
        RegCloseKey(key);
    }
    ~ReadOnlyCounters() {
        HKEY key = nullptr;
        if (!saved || RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return;
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_), ERROR_SUCCESS) << "rights put back";
        RegCloseKey(key);
    }
    bool saved = false;

private:
    // This holds the old self-relative descriptor that is passed back to RegSetKeySecurity. size
    // starts at the buffer's capacity, and the alignment suits use as a PSECURITY_DESCRIPTOR.
    alignas(8) unsigned char saved_[4096];
};

// A user who may only read the counters: a count above 1 keeps the file and is not lowered; a file
// is never taken for not shared because its counter could not be written.
TEST_F(SharedCounters, ReadOnlyKeyStillCounts) {
    std::string three = Name("three.dll");
    std::string one = Name("one.dll");
    std::string absent = Name("absent.dll");
    ASSERT_TRUE(Set(three, REG_SZ, Text("3")));
    ASSERT_TRUE(Set(one, REG_DWORD, Dword(1)));
    // The first pass makes each call open the key itself, and the second makes the calls share a
    // held key. Each pass makes the key read-only for the pass, and readOnly's destructor puts the
    // rights back at the end of each iteration.
    for (bool held : {false, true}) {
        ReadOnlyCounters readOnly;
        ASSERT_TRUE(readOnly.saved) << "the key's rights cannot be changed: " << GetLastError();
        HKEY probe = nullptr;
        // Being refused here proves the read-only list took effect before any count is lowered.
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, REGISTRY_ACCESS, &probe), ERROR_ACCESS_DENIED)
            << "the key can still be written";
        // The held key is opened after the rights became read-only and is deleted before readOnly
        // puts them back.
        SharedCountersHeld *counters = held ? new SharedCountersHeld : nullptr;
        EXPECT_EQ(LowerSharedCount(three.c_str()), SHARED_STILL_USED) << "held " << held;
        EXPECT_EQ(LowerSharedCount(one.c_str()), SHARED_LAST_USE) << "held " << held;
        EXPECT_EQ(LowerSharedCount(absent.c_str()), SHARED_NOT_COUNTED) << "held " << held;
        delete counters;
        // After both passes, the REG_SZ "3" is still there unchanged, so the count was never
        // written.
        EXPECT_EQ(Get(three).data, Text("3")) << "held " << held << ": lowered";
    }
}
#endif

}  // namespace
