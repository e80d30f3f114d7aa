// The status file's text: the built-in template byte for byte, the placeholder expansion, the
// bound of the buffer, the date format and the file's place in the Windows directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/messages.h"
#include "shell/status.h"

namespace {

// The template as a management agent reads it, built here from its groups and attribute rows.
std::string ReferenceTemplate() {
    // One attribute row: the name, the ID and the value, where the value and even the name may be
    // a placeholder such as %5% that expansion replaces.
    struct Row {
        const char *name, *id, *value;
    };
    // Builds one eight-line attribute block. START and END sit at four blanks of indent and the
    // fields at six, and every line ends in CR LF, as the BuiltInBytes test demands.
    auto attribute = [](const Row &r) {
        return std::string("    START ATTRIBUTE\r\n      NAME = \"") + r.name + "\"\r\n      ID = " + r.id +
               "\r\n      ACCESS = READ-ONLY\r\n      STORAGE = SPECIFIC\r\n      TYPE = STRING(255)\r\n"
               "      VALUE = \"" + r.value + "\"\r\n    END ATTRIBUTE\r\n";
    };
    // The component wraps everything at no indent; groups sit at two blanks and their fields at
    // four.
    std::string text = "START COMPONENT\r\n  NAME = \"WORKSTATION\"\r\n";
    text += "  START GROUP\r\n    NAME = \"ComponentID\"\r\n    ID = 1\r\n    CLASS = \"DMTF|ComponentID|1.0\"\r\n";
    // The fifth row has placeholders for both its name (%5%) and its value (%6%), so the expansion
    // test can find that attribute's name and the date in its value.
    for (const Row &r : {Row{"Manufacturer", "1", "%1%"}, Row{"Product", "2", "%2%"}, Row{"Version", "3", "%3%"},
                         Row{"Serial Number", "4", "%4%"}, Row{"%5%", "5", "%6%"}})
        text += attribute(r);
    text += "  END GROUP\r\n";
    // The group name glues %5% to the literal with no separator, so the expansion yields a name
    // such as UninstallStatus or RollbackStatus.
    text += "  START GROUP\r\n    NAME = \"%5%Status\"\r\n    ID = 2\r\n    CLASS = \"MICROSOFT|JOBSTATUS|1.0\"\r\n";
    for (const Row &r : {Row{"Status", "1", "%7%"}, Row{"Description", "2", "%8%"}}) text += attribute(r);
    text += "  END GROUP\r\nEND COMPONENT\r\n";
    return text;
}

// The identity strings and the date are fixed, and only the four flags vary. The StatusValues
// fields follow this order: manufacturer, product, version, serial number, rollback, date,
// cancelled, incomplete, restart pending. With every flag false the result is a plain successful
// uninstall.
StatusValues Values(bool rollback = false, bool cancelled = false, bool incomplete = false,
                    bool restartPending = false) {
    return StatusValues{"Korvel Corp", "Korvel App",    "2.1",     "SN-42",
                        rollback,      "07/17/97 2:05", cancelled, incomplete, restartPending};
}

// Expands into a buffer of size bytes followed by sentinels; checks that none was touched.
std::string Expand(const std::string &text, const StatusValues &values, size_t size, bool *whole = nullptr) {
    // Sixteen 0xbd sentinel bytes follow the size bytes the function may use, so any write past
    // the bound changes one of them.
    std::vector<char> buffer(size + 16, '\xbd');
    bool result = ExpandStatusTemplate(text.c_str(), values, buffer.data(), size);
    if (whole) *whole = result;
    // Stopping at the first changed sentinel reports a long overrun once rather than sixteen
    // times.
    for (size_t i = size; i < buffer.size(); i++) {
        EXPECT_EQ(buffer[i], '\xbd') << "wrote past " << size << " bytes at " << i;
        if (buffer[i] != '\xbd') break;
    }
    // strnlen stops at size, so a result left without a terminator is still read only within the
    // buffer and never into the sentinels.
    return std::string(buffer.data(), strnlen(buffer.data(), size));
}

// The line of the expanded text that follows the line holding marker.
std::string LineAfter(const std::string &text, const std::string &marker) {
    size_t at = text.find(marker);
    // The returned text can never equal an expected line, so the comparison fails with a message
    // that names the missing marker.
    if (at == std::string::npos) return "(no " + marker + ")";
    // Adding two skips the CR LF that ends the marker's line, so the slice is the whole next line
    // without its own CR LF.
    size_t start = text.find("\r\n", at) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace

// The count of 69 lines follows from the layout: 2 component lines, 4 for each group header, 8 for
// each of the 7 attributes, and one END GROUP for each group (2 + 4 + 40 + 1 + 4 + 16 + 2).
TEST(StatusTemplate, BuiltInBytes) {
    const std::string text(kBuiltInStatusTemplate);
    EXPECT_EQ(text.size(), 1510u);
    EXPECT_EQ(text, ReferenceTemplate());
    size_t lines = 0;
    // Each pass must find a CR LF, so the text has to end in one; otherwise the ASSERT ends the
    // test before the line count is checked.
    for (size_t at = 0; at < text.size(); lines++) {
        size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "line " << lines + 1 << " has no CR LF";
        std::string line = text.substr(at, end - at);
        EXPECT_EQ(line.find_first_of("\t\r\n"), std::string::npos) << "line " << lines + 1 << ": " << line;
        EXPECT_NE(line.back(), ' ') << "line " << lines + 1 << " ends in a blank";
        size_t indent = line.find_first_not_of(' ');
        EXPECT_EQ(indent % 2, 0u) << "line " << lines + 1 << ": " << line;
        at = end + 2;
    }
    EXPECT_EQ(lines, 69u);
}

// From the cases: rollback chooses Rollback over Uninstall for %5%. Cancelled or incomplete gives
// Failed. Only cancelled gives the description Canceled by user. A pending restart adds its
// description only when the status stays Success.
TEST(StatusTemplate, ExpansionOfTheBuiltInTemplate) {
    const struct Case {
        const char *context;
        bool rollback, cancelled, incomplete, restartPending;
        const char *fifthName, *groupName, *status, *description;
    } cases[] = {
        {"uninstall", false, false, false, false, "NAME = \"Uninstall\"", "NAME = \"UninstallStatus\"", "\"Success\"", "\"\""},
        {"rollback", true, false, false, false, "NAME = \"Rollback\"", "NAME = \"RollbackStatus\"", "\"Success\"", "\"\""},
        {"cancelled uninstall", false, true, false, false, "NAME = \"Uninstall\"", "NAME = \"UninstallStatus\"", "\"Failed\"",
         "\"Canceled by user\""},
        {"cancelled rollback", true, true, false, false, "NAME = \"Rollback\"", "NAME = \"RollbackStatus\"", "\"Failed\"",
         "\"Canceled by user\""},
        // Something stayed undone and the log is kept: no success to report.
        {"incomplete uninstall", false, false, true, false, "NAME = \"Uninstall\"", "NAME = \"UninstallStatus\"", "\"Failed\"",
         "\"\""},
        {"cancelled and incomplete rollback", true, true, true, false, "NAME = \"Rollback\"", "NAME = \"RollbackStatus\"",
         "\"Failed\"", "\"Canceled by user\""},
        // An unattended run that leaves a restart to be made: done, and the description says what is left.
        {"unattended rollback, restart left", true, false, false, true, "NAME = \"Rollback\"",
         "NAME = \"RollbackStatus\"", "\"Success\"", "\"Restart needed to finish\""},
        {"incomplete, restart left", false, false, true, true, "NAME = \"Uninstall\"", "NAME = \"UninstallStatus\"",
         "\"Failed\"", "\"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        bool whole = false;
        // 16384 bytes is far more than the expanded template needs, so every case must report the
        // text as whole.
        std::string text = Expand(kBuiltInStatusTemplate, Values(c.rollback, c.cancelled, c.incomplete, c.restartPending), 16384,
                                  &whole);
        EXPECT_TRUE(whole);
        // No percent sign may remain, because every placeholder in the template is replaced and
        // none of the test values contains one.
        EXPECT_EQ(text.find('%'), std::string::npos) << "a placeholder is left";
        // The fifth attribute's name line, at six blanks of indent, must be followed directly by
        // its ID line.
        EXPECT_NE(text.find("      " + std::string(c.fifthName) + "\r\n      ID = 5\r\n"), std::string::npos);
        // The date is the value of the fifth attribute, which is the last one in the first group,
        // so END GROUP follows it directly.
        EXPECT_NE(text.find("ID = 5\r\n      ACCESS = READ-ONLY\r\n      STORAGE = SPECIFIC\r\n      TYPE = "
                            "STRING(255)\r\n      VALUE = \"07/17/97 2:05\"\r\n    END ATTRIBUTE\r\n  END GROUP\r\n"),
                  std::string::npos);
        EXPECT_EQ(LineAfter(text, "CLASS = \"DMTF|ComponentID|1.0\""), "    START ATTRIBUTE");
        EXPECT_NE(text.find("  START GROUP\r\n    " + std::string(c.groupName) + "\r\n    ID = 2\r\n"), std::string::npos);
        EXPECT_NE(text.find("NAME = \"Status\"\r\n      ID = 1\r\n      ACCESS = READ-ONLY\r\n      STORAGE = SPECIFIC\r\n"
                            "      TYPE = STRING(255)\r\n      VALUE = " + std::string(c.status) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("NAME = \"Description\"\r\n      ID = 2\r\n      ACCESS = READ-ONLY\r\n      STORAGE = "
                            "SPECIFIC\r\n      TYPE = STRING(255)\r\n      VALUE = " + std::string(c.description) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("VALUE = \"Korvel Corp\""), std::string::npos);
        EXPECT_NE(text.find("VALUE = \"SN-42\""), std::string::npos);
    }
}

// A placeholder is a percent sign, a digit from 1 to 8 and a percent sign. Inserted text is not
// scanned again, and the scan resumes after the closing sign. For example, %1%1% with manufacturer
// % gives % and then copies 1% as it stands, so the result is %1%.
TEST(StatusTemplate, PlaceholderScan) {
    const struct Case {
        const char *context, *text, *expected;
        StatusValues values;
    } cases[] = {
        {"each placeholder", "%1%|%2%|%3%|%4%|%5%|%6%|%7%|%8%",
         "Korvel Corp|Korvel App|2.1|SN-42|Uninstall|07/17/97 2:05|Success|", Values()},
        {"inserted text is not scanned again", "<%1%>", "<M%5%>",
         StatusValues{"M%5%", "", "", "", false, "", false}},
        {"a percent sign closing a replacement opens nothing", "%1%1%", "%1%",
         StatusValues{"%", "", "", "", false, "", false}},
        {"digits 0 and 9 are no placeholders", "%0%%9%", "%0%%9%", Values()},
        {"no closing percent sign", "%1 and %2", "%1 and %2", Values()},
        {"a letter is no placeholder", "%a%%1%", "%a%Korvel Corp", Values()},
        {"text ends after the digit", "%1", "%1", Values()},
        {"text ends after the percent sign", "50%", "50%", Values()},
        {"placeholders side by side", "%7%%8%", "FailedCanceled by user", Values(false, true)},
        {"empty serial number", "VALUE = \"%4%\"", "VALUE = \"\"", StatusValues{"", "", "", "", false, "", false}},
        {"empty template", "", "", Values()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        bool whole = false;
        // 256 bytes holds every expected result here, so each case must come back whole.
        EXPECT_EQ(Expand(c.text, c.values, 256, &whole), c.expected);
        EXPECT_TRUE(whole);
    }
}

// On overflow the text ends after the last whole line that fits, with one byte kept for the
// terminator, and the call returns false. In the crossing case, ab CR LF cd plus a blank is 7
// bytes, and the 10-byte product name cannot fit in the 9 usable bytes. In the lone-CR case, the 7
// usable bytes end in a CR whose LF does not fit, so that CR does not count as a line break.
TEST(StatusTemplate, ResultIsBoundedByTheBuffer) {
    const std::string expanded = Expand(kBuiltInStatusTemplate, Values(), 16384);
    const std::string lastLine = "END COMPONENT\r\n";
    const struct Case {
        const char *context;
        std::string text;
        size_t size;
        std::string expected;
        bool whole;
    } cases[] = {
        {"fits exactly", kBuiltInStatusTemplate, expanded.size() + 1, expanded, true},
        {"one byte short: the last line goes whole", kBuiltInStatusTemplate, expanded.size(),
         expanded.substr(0, expanded.size() - lastLine.size()), false},
        {"a replacement crossing the bound ends the text at the line before it", "ab\r\ncd %2%", 10, "ab\r\n", false},
        {"no line break: cut at the bound", std::string(40, 'x'), 16, std::string(15, 'x'), false},
        {"a lone CR at the bound is no line break", "ab\r\ncd\r\nef", 8, "ab\r\n", false},
        {"a buffer of one byte holds the empty text", "%1%", 1, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        bool whole = !c.whole;
        EXPECT_EQ(Expand(c.text, Values(), c.size, &whole), c.expected);
        EXPECT_EQ(whole, c.whole);
    }
}

TEST(StatusTemplate, LongReplacementsFillTheBufferWithoutOverrun) {
    // A template made of many placeholders whose values together pass the 16,384-byte buffer.
    std::string text;
    // Each line expands to 100 M's and a CR LF, 102 bytes in all. 200 lines make 20400 bytes, well
    // past the buffer.
    for (int i = 0; i < 200; i++) text += "%1%\r\n";
    std::string manufacturer(100, 'M');  // lines of 102 bytes: the bound falls inside one
    StatusValues values = Values();
    values.manufacturer = manufacturer.c_str();
    bool whole = true;
    std::string result = Expand(text, values, 16384, &whole);
    EXPECT_FALSE(whole);
    EXPECT_LE(result.size(), 16383u);
    size_t lineSize = manufacturer.size() + 2;
    EXPECT_EQ(result.size() % lineSize, 0u) << "a line was cut: " << result.size() << " bytes";
    // With 16383 usable bytes, 160 whole lines fit (16320 bytes), and the 63 bytes left over
    // cannot hold the 161st line.
    EXPECT_EQ(result.size(), 16383 / lineSize * lineSize);
}

// The format pads month, day and year to two digits, using the year within its century, so 2000
// gives 00. Minutes get two digits, and the hour has no leading zero.
TEST(StatusTemplate, DateAndTime) {
    const struct Case {
        int year, month, day, hour, minute;
        const char *expected;
    } cases[] = {
        {1997, 7, 17, 2, 5, "07/17/97 2:05"},
        {2000, 1, 1, 0, 0, "01/01/00 0:00"},
        {2026, 12, 31, 23, 59, "12/31/26 23:59"},
        {1999, 10, 9, 12, 30, "10/09/99 12:30"},
    };
    for (const Case &c : cases) {
        char buffer[STATUS_DATE_SIZE];
        FormatStatusDateTime(buffer, sizeof buffer, c.year, c.month, c.day, c.hour, c.minute);
        EXPECT_STREQ(buffer, c.expected) << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
}

// Each caret becomes CR LF within size bytes. For AB^ in 4 bytes, AB CR LF plus the terminator
// needs 5, so the break is dropped and the text ends at AB.
TEST(StatusTemplate, OverrideLineBreaks) {
    const struct Case {
        const char *text, *expected;
        size_t size;
    } cases[] = {
        {"A^B", "A\r\nB", 64},
        {"^A^", "\r\nA\r\n", 64},
        {"A|B", "A|B", 64},  // only the caret is a line break here
        {"AB^", "AB", 4},  // a line break that does not fit whole ends the text
    };
    for (const Case &c : cases) {
        std::vector<char> buffer(c.size + 8, '\xbd');
        memcpy(buffer.data(), c.text, strlen(c.text) + 1);
        ExpandMarkToLineBreaks(buffer.data(), c.size, '^');
        EXPECT_STREQ(buffer.data(), c.expected) << "from " << c.text;
        // The byte right after the size bytes must keep its sentinel, so the function may not
        // reach past its bound.
        EXPECT_EQ(buffer[c.size], '\xbd') << "from " << c.text;
    }
}

// A settings-file template cut to the buffer ends after its last whole line, never inside one.
TEST(StatusTemplate, OverrideCutAtAWholeLine) {
    // For the 15-byte case, the whole text is 16 bytes plus a terminator, so it is cut after the
    // second line at 12 bytes. For the exact case, 10 bytes plus a terminator fill 11. A text
    // already cut when read loses its last partial line and reports false, even when it has no
    // line break to cut at.
    const struct Case {
        const char *context, *text, *expected;
        size_t size;
        bool cutWhenRead, whole;
    } cases[] = {
        {"fits", "A^B^C", "A\r\nB\r\nC", 64, false, true},
        {"the line breaks push the last line past the end", "AAAA^BBBB^CCCC", "AAAA\r\nBBBB\r\n", 15, false, false},
        {"a line break that does not fit whole", "AAAA^BB^C", "AAAA\r\n", 10, false, false},
        {"fits exactly", "AAAA^BBBB", "AAAA\r\nBBBB", 11, false, true},
        {"cut when read", "A^B^CC", "A\r\nB\r\n", 64, true, false},
        {"cut when read, no line break at all", "ABCDEFGH", "ABCDEFGH", 64, true, false},
    };
    for (const Case &c : cases) {
        std::vector<char> buffer(c.size + 8, '\xbd');
        memcpy(buffer.data(), c.text, strlen(c.text) + 1);
        EXPECT_EQ(ExpandStatusLineBreaks(buffer.data(), c.size, c.cutWhenRead), c.whole) << c.context;
        EXPECT_STREQ(buffer.data(), c.expected) << c.context;
        EXPECT_EQ(buffer[c.size], '\xbd') << c.context;
    }
}

// The name is joined to the directory with one backslash, and none is added when the directory
// ends in one. A name is refused for either slash, a colon, or a reserved device name in any case,
// with or without an extension, even with a blank before the dot or with several dots. Names that
// only look like one are accepted.
TEST(StatusTemplate, FileStaysInTheWindowsDirectory) {
    const struct Case {
        const char *windows, *name, *expected;  // expected null: refused
    } cases[] = {
        {"C:\\WINDOWS", "STATUS.MIF", "C:\\WINDOWS\\STATUS.MIF"},
        {"C:\\", "STATUS.MIF", "C:\\STATUS.MIF"},
        {"C:\\WINDOWS", "MIF\\APP.MIF", nullptr},  // a path separator: the name would name a folder too
        {"C:\\WINDOWS", "APP", "C:\\WINDOWS\\APP"},  // no extension is added
        {"C:\\WINDOWS", "..\\AUTOEXEC.BAT", nullptr},
        {"C:\\WINDOWS", "MIF\\..\\..\\X.MIF", nullptr},
        {"C:\\WINDOWS", "MIF/../X.MIF", nullptr},
        {"C:\\WINDOWS", "C:\\BOOT.INI", nullptr},
        {"C:\\WINDOWS", "\\BOOT.INI", nullptr},
        {"C:\\WINDOWS", "D:X.MIF", nullptr},
        {"C:\\WINDOWS", "..MIF", "C:\\WINDOWS\\..MIF"},  // a name that merely begins with dots
        {"C:\\WINDOWS", "MIF/APP.MIF", nullptr},
        {"C:\\WINDOWS", "..", nullptr},
        {"C:\\WINDOWS", "NUL", nullptr},
        {"C:\\WINDOWS", "nul.mif", nullptr},
        {"C:\\WINDOWS", "CON", nullptr},
        {"C:\\WINDOWS", "Aux.Status.Mif", nullptr},
        {"C:\\WINDOWS", "PRN.MIF", nullptr},
        {"C:\\WINDOWS", "COM1.MIF", nullptr},
        {"C:\\WINDOWS", "com9", nullptr},
        {"C:\\WINDOWS", "LPT1", nullptr},
        {"C:\\WINDOWS", "lpt9.mif", nullptr},
        {"C:\\WINDOWS", "NUL .MIF", nullptr},
        {"C:\\WINDOWS", "CONIN$", nullptr},
        {"C:\\WINDOWS", "conin$.mif", nullptr},
        {"C:\\WINDOWS", "CONOUT$.MIF", nullptr},
        {"C:\\WINDOWS", "CLOCK$", nullptr},
        {"C:\\WINDOWS", "Clock$.Status.Mif", nullptr},
        {"C:\\WINDOWS", "CLOCK.MIF", "C:\\WINDOWS\\CLOCK.MIF"},  // the device's name ends in a dollar sign
        {"C:\\WINDOWS", "COM10.MIF", "C:\\WINDOWS\\COM10.MIF"},  // no device has this name
        {"C:\\WINDOWS", "COM0.MIF", "C:\\WINDOWS\\COM0.MIF"},
        {"C:\\WINDOWS", "CONSOLE.MIF", "C:\\WINDOWS\\CONSOLE.MIF"},
        {"C:\\WINDOWS", "NULL.MIF", "C:\\WINDOWS\\NULL.MIF"},
        {"C:\\WINDOWS", "MY NUL.MIF", "C:\\WINDOWS\\MY NUL.MIF"},
    };
    for (const Case &c : cases) {
        char buffer[256];
        bool made = StatusFilePath(buffer, sizeof buffer, c.windows, c.name);
        EXPECT_EQ(made, c.expected != nullptr) << c.name;
        // Only cases that should succeed, and did, compare the text; a wrong acceptance or refusal
        // is already reported by the check above.
        if (made && c.expected) {
            EXPECT_STREQ(buffer, c.expected);
        }
    }
    char small[16];
    // C:\WINDOWS\STATUS.MIF is 21 characters, more than the 16-byte buffer, so the call must
    // refuse rather than return a cut path.
    EXPECT_FALSE(StatusFilePath(small, sizeof small, "C:\\WINDOWS", "STATUS.MIF")) << "a cut path was accepted";
}
