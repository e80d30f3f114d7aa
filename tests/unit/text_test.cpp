/*
 * Checks the bounded text helpers: copying, appending and formatting that stop at the buffer's end
 * and report whether the text fit, a printf subset compared with the C library, and
 * case-insensitive comparison and digests measured against the system collation.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/text.h"

// The size includes the terminator, so size 6 keeps five characters of exactly and returns false,
// and size 1 holds only the empty text. The byte at buffer[size] must keep its 0xbd fill.
TEST(Text, CopyTextCutsAndTerminates) {
    struct Case {
        size_t size;
        const char *src;
        const char *expected;
        bool whole;
    } cases[] = {
        {8, "short", "short", true},
        {6, "exactly", "exact", false},
        {6, "exact", "exact", true},
        {1, "x", "", false},
    };
    for (const Case &c : cases) {
        char buffer[16];
        memset(buffer, 0xbd, sizeof buffer);
        bool whole = CopyText(buffer, c.size, c.src);
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size << " src " << c.src;
        EXPECT_EQ(whole, c.whole) << "size " << c.size << " src " << c.src;
        EXPECT_EQ(static_cast<unsigned char>(buffer[c.size]), 0xbd) << "wrote past the limit, size " << c.size;
    }
}

// The 10-byte array holds nine characters: abc plus def fits whole, but only ghi of ghijkl fits.
// Formatted, value-12345 is cut to value-123 and the call returns false.
TEST(Text, AppendAndFormatStayWithinTheBuffer) {
    char buffer[10] = "abc";
    EXPECT_TRUE(AppendText(buffer, "def"));
    EXPECT_FALSE(AppendText(buffer, "ghijkl"));
    EXPECT_STREQ(buffer, "abcdefghi");
    EXPECT_FALSE(FormatText(buffer, sizeof buffer, "%s-%d", "value", 12345));
    EXPECT_STREQ(buffer, "value-123");
}

// Every kind of format the program writes gives what the C library's printf gives.
#define EXPECT_AS_PRINTF(...)                                                  \
    do {                                                                       \
        char ours[64], theirs[64];                                             \
        bool whole = FormatText(ours, sizeof ours, __VA_ARGS__);               \
        snprintf(theirs, sizeof theirs, __VA_ARGS__);                          \
        EXPECT_STREQ(ours, theirs) << #__VA_ARGS__;                            \
        EXPECT_TRUE(whole) << #__VA_ARGS__;                                    \
    } while (0)

// The cases cover a zero precision through *, a hex value longer than its width, INT_MIN, zero
// padding of a negative number, and the largest 32-bit unsigned long.
TEST(Text, FormatWritesAsPrintf) {
    EXPECT_AS_PRINTF("%s %s", "Uninstall", "Korvel App");
    EXPECT_AS_PRINTF("\"%s\" %s", "C:\\A B\\X.EXE", "/REGSERVER");
    EXPECT_AS_PRINTF("%s=%.*s", "Key", 3, "abcdef");
    EXPECT_AS_PRINTF("%s=%.*s", "Key", 0, "abcdef");
    EXPECT_AS_PRINTF("~QXU%04x.TMP", 0x1au);
    EXPECT_AS_PRINTF("~QXU%04x.TMP", 0x12345u);
    EXPECT_AS_PRINTF("%02d/%02d/%02d %d:%02d", 1, 12, 3, 0, 5);
    EXPECT_AS_PRINTF("Msg%d", -7);
    EXPECT_AS_PRINTF("%d", INT_MIN);
    EXPECT_AS_PRINTF("%d %d", INT_MAX, 0);
    EXPECT_AS_PRINTF("%5d|%3u|%05d", -42, 7u, -42);
    EXPECT_AS_PRINTF("%lu %lu %lu", 0ul, 4294967295ul, 1234567ul);
    EXPECT_AS_PRINTF("%u%%", 100u);
    EXPECT_AS_PRINTF("%d %s\r\n", 2, "C:\\APP\\A.DLL");
}

// For a conversion it does not handle, the output stops just before the percent sign and the call
// returns false.
TEST(Text, FormatRefusesWhatItDoesNotKnow) {
    char buffer[16];
    memset(buffer, 0xbd, sizeof buffer);
    EXPECT_FALSE(FormatText(buffer, sizeof buffer, "a%fb", 1.5));
    EXPECT_STREQ(buffer, "a");
    EXPECT_FALSE(FormatText(buffer, sizeof buffer, "x%cy", 'c'));
    EXPECT_STREQ(buffer, "x");
}

TEST(Text, CaseInsensitiveComparisons) {
    EXPECT_TRUE(EqualsNoCase("C:\\Program Files\\App", "c:\\PROGRAM FILES\\app"));
    EXPECT_FALSE(EqualsNoCase("abc", "abd"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(StartsWithNoCase("file copy: C:\\x", "File Copy: "));
    EXPECT_FALSE(StartsWithNoCase("File Cop", "File Copy: "));
}

// EqualsNoCase answers plain ASCII texts itself; its answer must be the collation's.
TEST(Text, PlainAsciiComparisonsAgreeWithTheCollation) {
    // The texts put punctuation that lies between and beside the ASCII letters next to letters,
    // where a plain case fold could answer differently from the collation. Only texts of equal
    // length are paired.
    const char *texts[] = {"C:\\KULOG\\APP\\F0001.DLL", "c:\\kulog\\app\\f0001.dll", "C:\\KULOG\\APP\\F0002.DLL",
                           "Software\\Korvel\\K0001", "SOFTWARE\\korvel\\k0001", "a b", "a_b", "a@b", "a`b",
                           "a[b", "a{b", "a~b", "A~B", "a^b", "a.b", "a b.", "[S]", "{s}", "@a", "`A"};
    for (const char *a : texts) {
        for (const char *b : texts) {
            if (strlen(a) != strlen(b)) continue;
            bool collation = CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
            EXPECT_EQ(EqualsNoCase(a, b), collation) << "[" << a << "] and [" << b << "]";
        }
    }
}

// Texts that are equal without regard to case have one digest; texts beyond plain ASCII have none.
TEST(Text, DigestsAgreeWithTheComparison) {
    // Every plain ASCII text, the empty one and a lone blank included, must get a nonzero digest.
    // Any two texts that EqualsNoCase finds equal must share it.
    const char *texts[] = {"C:\\KULOG\\APP\\F0001.DLL", "c:\\kulog\\app\\f0001.dll", "C:\\KULOG\\APP\\F0002.DLL",
                           "C:\\KULOG\\APP\\F0001.DL",  "C:\\KULOG\\APP\\F0001.DLL ", "a b", "A B", "a_b",
                           "a@b", "a`b", "[S]", "{s}", "", " "};
    for (const char *a : texts) {
        EXPECT_NE(NoCaseDigest(a), 0u) << "[" << a << "] is plain ASCII";
        for (const char *b : texts) {
            if (!EqualsNoCase(a, b)) continue;
            EXPECT_EQ(NoCaseDigest(a), NoCaseDigest(b)) << "[" << a << "] and [" << b << "]";
        }
    }
    // Told apart: these differ in a character or in their length.
    EXPECT_NE(NoCaseDigest("C:\\KULOG\\APP\\F0001.DLL"), NoCaseDigest("C:\\KULOG\\APP\\F0002.DLL"));
    EXPECT_NE(NoCaseDigest("ab"), NoCaseDigest("ab "));
    // Hyphen, apostrophe, a byte above ASCII, a tab and CR LF all give zero, the value that marks
    // a text to be compared in full.
    for (const char *other : {"a-b", "a'b", "caf\xE9", "tab\there", "line\r\n"})
        EXPECT_EQ(NoCaseDigest(other), 0u) << "[" << other << "] has to be compared in full";
}
