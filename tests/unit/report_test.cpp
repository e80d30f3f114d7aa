// The run's report: its item lines, its file name and its outcome words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/report.h"
#include "log/model.h"
#include "shell/exitcode.h"
#include "shell/report.h"

namespace {

// Collects every line the report sink receives; all tests in this file share it, so each test
// clears it before it looks at it.
std::vector<std::string> sunk;
// Stores a copy of each line, so the vector holds the text itself and not the pointer the report
// passes.
void Sink(const char *line) { sunk.push_back(line); }

// Sends the report's lines to sunk for the scope of a test.
struct SinkScope {
    // Clears old lines before installing the sink, so a test sees only lines written inside its
    // scope.
    SinkScope() {
        sunk.clear();
        SetReportSink(Sink);
    }
    // The destructor also runs when an ASSERT returns early, so a failing test never leaves the
    // sink writing into sunk for later tests.
    ~SinkScope() { SetReportSink(nullptr); }
};

// Fixed time fields for ReportFileName; the expected names show each of the last three printed as
// two zero-padded digits, so 9, 5, 7 become 090507.
const ReportTime kTime = {2026, 12, 3, 9, 5, 7};

}  // namespace

// The expected line joins the result word, action, target and detail with tabs and keeps the last
// tab when the detail is empty or null, so every line splits into exactly four fields.
TEST(Report, ItemLineIsFourTabSeparatedFields) {
    struct {
        const char *context;
        ReportResult result;
        const char *action, *target, *detail;
        const char *line;
    } rows[] = {
        {"done", REPORT_DONE, "delete file", "C:\\APP\\A.TXT", "", "done\tdelete file\tC:\\APP\\A.TXT\t"},
        {"no detail", REPORT_DONE, "delete file", "C:\\A", nullptr, "done\tdelete file\tC:\\A\t"},
        {"failed", REPORT_FAILED, "delete file", "C:\\B", "error 32", "failed\tdelete file\tC:\\B\terror 32"},
        {"kept", REPORT_KEPT, "remove folder", "C:\\WINDOWS", "a place all programs share",
         "kept\tremove folder\tC:\\WINDOWS\ta place all programs share"},
        {"scheduled", REPORT_SCHEDULED, "restore file", "C:\\L.DLL", "at the next restart",
         "scheduled\trestore file\tC:\\L.DLL\tat the next restart"},
        {"left out", REPORT_LEFT_OUT, "delete registry key", "Software\\K", "not selected",
         "left out\tdelete registry key\tSoftware\\K\tnot selected"},
        // An INI value or a registry key may hold a tab or a line break: the line stays one line.
        {"tab and line break in a field", REPORT_DONE, "write INI entry", "A.INI [S] K\tx\r\ny", "",
         "done\twrite INI entry\tA.INI [S] K x  y\t"},
    };
    // In the last row each tab, carriage return and line feed in the target becomes one blank, so
    // K\tx\r\ny turns into K x  y with two blanks.
    for (const auto &row : rows) {
        char line[256];
        // Filling with a non-zero byte makes a missing terminator fail the string comparison
        // instead of passing by chance.
        memset(line, 0xbd, sizeof line);
        // A true result means the whole line fit; every row here fits in 256 bytes.
        EXPECT_TRUE(FormatReportItem(line, sizeof line, row.result, row.action, row.target, row.detail)) << row.context;
        EXPECT_STREQ(line, row.line) << row.context;
    }
}

TEST(Report, ItemLineThatDoesNotFitSaysSo) {
    char line[24];
    memset(line, 0xbd, sizeof line);
    EXPECT_FALSE(FormatReportItem(line, sizeof line, REPORT_DONE, "delete file", "C:\\A\\VERY\\LONG\\PATH.TXT", ""));
    EXPECT_STREQ(line, "done\tdelete file\tC:\\...");
    EXPECT_EQ(strlen(line), sizeof line - 1) << "the buffer is used up to its end and no further";
}

// Each guard must map to a non-empty reason that differs from every earlier one, since a kept line
// carries that reason as its detail.
TEST(Report, EveryGuardHasItsReason) {
    const Guard guards[] = {GUARD_ROOT,        GUARD_SHARED,        GUARD_DEVICE,      GUARD_PATTERN,
                            GUARD_SYSTEM_FILE, GUARD_NOT_INSTALLED, GUARD_OTHER_GROUP, GUARD_NOT_STATUS,
                            GUARD_UNKNOWN_ROOT};
    std::vector<std::string> seen;
    for (Guard guard : guards) {
        std::string reason = GuardReasonText(guard);
        EXPECT_FALSE(reason.empty()) << "guard " << guard;
        for (const std::string &other : seen) EXPECT_NE(reason, other) << "guard " << guard << " shares its reason";
        seen.push_back(reason);
    }
}

// Without a sink nothing is written; with one, each call is one whole line, and a refused change
// names the guard's reason, a deletion of what is not there is reported done.
TEST(Report, LinesGoToTheSinkSetForTheRun) {
    // Cleared by hand because no SinkScope exists yet; ReportItem with no sink set must leave sunk
    // untouched.
    sunk.clear();
    ReportItem(REPORT_DONE, "delete file", "C:\\A", "");
    EXPECT_TRUE(sunk.empty()) << "a line with no report open";
    {
        SinkScope scope;
        // ReportLine passes its text through as it is, with no result word or tabs added.
        ReportLine("Version: 1.0.3");
        // With true, ReportChange gives done and an empty detail; with false and 32 it gives
        // failed and error 32.
        ReportChange("delete file", "C:\\A", true, 0);
        ReportChange("delete file", "C:\\B", false, 32);
        // ReportRemoval turns code 2 into done with already gone, while code 5 stays failed with
        // error 5.
        ReportRemoval("delete file", "C:\\C", false, 2);
        ReportRemoval("delete registry key", "HKEY_CURRENT_USER\\K", false, 5);
        // ReportRefused gives kept, with the guard's reason as the detail.
        ReportRefused("remove folder", "C:\\WINDOWS", GUARD_SHARED);
        const std::vector<std::string> expected = {
            "Version: 1.0.3",
            "done\tdelete file\tC:\\A\t",
            "failed\tdelete file\tC:\\B\terror 32",
            "done\tdelete file\tC:\\C\talready gone",
            "failed\tdelete registry key\tHKEY_CURRENT_USER\\K\terror 5",
            std::string("kept\tremove folder\tC:\\WINDOWS\t") + GuardReasonText(GUARD_SHARED),
        };
        // The whole vector is compared, so the order and the count both matter: one line per call.
        EXPECT_EQ(sunk, expected);
    }
    // The scope's destructor removed the sink, so this line must go nowhere.
    sunk.clear();
    ReportLine("after");
    EXPECT_TRUE(sunk.empty()) << "a line after the report was closed";
}

// Each name is the folder, a backslash added when it lacks one, KUNINST, the cleaned title, the
// time stamp, a -N suffix for attempts after the first, and .txt.
TEST(Report, FileNameByProductAndTime) {
    struct {
        const char *context;
        const char *folder, *title;
        int attempt;
        const char *name;  // null: refused
    } rows[] = {
        {"temporary folder", "C:\\TEMP\\", "Korvel App", 1, "C:\\TEMP\\KUNINST Korvel App 20261203-090507.txt"},
        {"folder without a backslash", "D:\\Reports", "App", 1, "D:\\Reports\\KUNINST App 20261203-090507.txt"},
        {"second in the same second", "C:\\T", "App", 2, "C:\\T\\KUNINST App 20261203-090507-2.txt"},
        {"no title", "C:\\T", "", 1, "C:\\T\\KUNINST 20261203-090507.txt"},
        {"characters no file name holds", "C:\\T", "A\\B/C:D*E?F\"G<H>I|J\tK", 1,
         "C:\\T\\KUNINST A_B_C_D_E_F_G_H_I_J_K 20261203-090507.txt"},
        {"no folder", "", "App", 1, nullptr},
    };
    for (const auto &row : rows) {
        char name[256];
        memset(name, 0xbd, sizeof name);
        bool made = ReportFileName(name, sizeof name, row.folder, row.title, kTime, row.attempt);
        // A null expected name marks a refused row, such as the one with an empty folder.
        EXPECT_EQ(made, row.name != nullptr) << row.context;
        if (made && row.name) {
            EXPECT_STREQ(name, row.name) << row.context;
        }
    }
    // A long title is cut to 64 characters; a path that still does not fit is refused, never cut.
    char name[256];
    // The 300-character title is cut to 64: 13 characters of C:\T\KUNINST and a blank, 64 of title
    // and a 20-character stamp and extension make 97, which fits in 256.
    std::string title(300, 't');
    ASSERT_TRUE(ReportFileName(name, sizeof name, "C:\\T", title.c_str(), kTime, 1));
    EXPECT_STREQ(name, ("C:\\T\\KUNINST " + std::string(64, 't') + " 20261203-090507.txt").c_str());
    // A 203-character folder gives 203 + 1 + 8 + 64 + 20 = 296 characters, more than the 255 the
    // buffer holds, so the call fails.
    std::string folder = "C:\\" + std::string(200, 'f');
    EXPECT_FALSE(ReportFileName(name, sizeof name, folder.c_str(), title.c_str(), kTime, 1));
}

// Each exit code must have its own outcome word, none of them unknown; 77 is not an exit code and
// falls back to unknown.
TEST(Report, EveryExitCodeHasItsOutcome) {
    const int codes[] = {EXIT_DONE, EXIT_REFUSED, EXIT_CANCELLED, EXIT_INCOMPLETE, EXIT_NOT_RUN, EXIT_DONE_RESTART_NEEDED};
    std::vector<std::string> seen;
    for (int code : codes) {
        std::string text = RunOutcomeText(code);
        EXPECT_NE(text, "unknown") << "code " << code;
        for (const std::string &other : seen) EXPECT_NE(text, other) << "code " << code;
        seen.push_back(text);
    }
    EXPECT_STREQ(RunOutcomeText(EXIT_DONE), "done");
    EXPECT_STREQ(RunOutcomeText(77), "unknown");
}

TEST(Report, MethodAndRestartWords) {
    // The first flag selects custom and the second rollback; with neither set the method is
    // automatic.
    EXPECT_STREQ(RunMethodText(false, false), "automatic");
    EXPECT_STREQ(RunMethodText(true, false), "custom");
    EXPECT_STREQ(RunMethodText(false, true), "rollback");
    // In these rows, with the first flag false no restart is needed; with it true, a true third
    // flag leaves the restart to whoever started the run, and otherwise the second flag picks a
    // restart now over the user's choice to restart later.
    EXPECT_STREQ(RestartText(false, false, true), "not needed");
    EXPECT_STREQ(RestartText(true, true, true),
                 "needed, and left to whoever started the run: the replacements wait for it");
    EXPECT_STREQ(RestartText(true, false, false),
                 "needed; the user chose to restart later: the replacements wait for it");
    EXPECT_STREQ(RestartText(true, true, false), "needed: the run restarts the machine now");
}

// A known root prints its full name, a backslash and the key; a non-null value follows in
// brackets, an empty one as []; a root that is negative or at least ROOT_CODE_COUNT prints ?.
TEST(Report, RegistryTargetsNameTheirRoot) {
    struct {
        const char *context;
        int32_t root;
        const char *key, *value;
        const char *text;
    } rows[] = {
        {"key", ROOT_LOCAL_MACHINE, "Software\\Korvel", nullptr, "HKEY_LOCAL_MACHINE\\Software\\Korvel"},
        {"value", ROOT_CURRENT_USER, "Software\\Korvel", "Owner", "HKEY_CURRENT_USER\\Software\\Korvel [Owner]"},
        {"default value", ROOT_CLASSES_ROOT, ".kvl", "", "HKEY_CLASSES_ROOT\\.kvl []"},
        {"unknown root", ROOT_CODE_COUNT, "Software", nullptr, "?\\Software"},
        {"negative root", -1, "Software", nullptr, "?\\Software"},
    };
    for (const auto &row : rows) {
        char text[128];
        memset(text, 0xbd, sizeof text);
        EXPECT_TRUE(RegistryTargetText(text, sizeof text, row.root, row.key, row.value)) << row.context;
        EXPECT_STREQ(text, row.text) << row.context;
    }
    // HKEY_LOCAL_MACHINE\S is 20 characters and ... brings it to 23, filling the 24-byte buffer;
    // the call returns false.
    char text[24];
    EXPECT_FALSE(RegistryTargetText(text, sizeof text, ROOT_LOCAL_MACHINE, "Software\\Korvel", "Owner"));
    EXPECT_STREQ(text, "HKEY_LOCAL_MACHINE\\S...");
}
