// Unattended runs (/N), as a deployment tool starts them on a machine nobody sits at: no window or
// box ever, no open-file dialog, an exit code for every end, and the run's report.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"
#include "product.h"
#include "shell/exitcode.h"

using namespace e2e;

namespace {

// The reports in folder ("KUNINST *.txt").
std::vector<std::string> ReportsIn(const std::string &folder) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "KUNINST *.txt").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do found.push_back(folder + data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

bool HasLine(const std::vector<std::string> &lines, const std::string &line) {
    for (const std::string &each : lines)
        if (each == line) return true;
    return false;
}

}  // namespace

// With no log given and none beside the program, an unattended run asks nobody: no open-file
// dialog (which /S still shows), no window at all, and it ends by itself with the code of a log not
// found. A log that is not there ends the same way.
TEST(Unattended, NoLogEndsAtOnceWithoutAWindow) {
    const struct Case {
        const char *context;
        const char *tail;
    } cases[] = {
        {"no log", "/N"},
        {"lower case, in place", "/n/Z"},
        {"with rollback", "/N /R"},
        {"a log that is not there", "/N C:\\kutest\\NOWHERE\\INSTALL.LOG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        Sandbox box;
        std::string exe = box.AddProgram();
        ASSERT_FALSE(exe.empty());
        Process program;
        ASSERT_TRUE(program.Start(exe, c.tail, box.Dir()));
        Ended end = WatchUntilEnd(program);
        ASSERT_TRUE(end.ended) << "still running after " << kWaitMs << " ms; first window shown: " << First(end.shown);
        EXPECT_EQ(end.code, static_cast<DWORD>(EXIT_REFUSED));
        EXPECT_TRUE(end.shown.empty()) << "an unattended run showed " << First(end.shown);
        EXPECT_TRUE(ReportsIn(box.Dir()).empty()) << "a report of a run that never reached the uninstall";
    }
}

// An unattended uninstall writes its report where the settings file says: the head, a line for each
// change and for each item left out, and the outcome with the exit code. The vendor's folder keeps
// no report.
TEST(Unattended, ReportOfEveryItem) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("REPORTS"));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Report Installation");
    std::string a = box.Path("APP\\A.DAT"), keep = box.Path("APP\\KEEP.DAT");
    ASSERT_TRUE(install.MakeDir(box.Path("APP")));
    ASSERT_TRUE(install.CopyFile(a, "a"));
    // With a backup copy named, an uninstall (not a rollback) leaves the file: not removed by default.
    ASSERT_TRUE(install.CopyFile(keep, "kept", box.Path("KEEP.BAK")));
    ASSERT_TRUE(install.Save());
    ASSERT_TRUE(box.Write("KUNINST.INI", "[Settings]\r\nReport Folder=" + box.Path("REPORTS") + "\r\n"));

    UninstallRun run;
    ASSERT_TRUE(run.Start(box, "/N " + install.LogPath()));
    Ended end = WatchUntilEnd(run.process, UninstallRun::kExitMs);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, static_cast<DWORD>(EXIT_DONE));
    EXPECT_TRUE(end.shown.empty()) << "an unattended run showed " << First(end.shown);

    std::vector<std::string> reports = ReportsIn(box.Path("REPORTS\\"));
    ASSERT_EQ(reports.size(), 1u) << "reports in the folder the settings name";
    EXPECT_NE(reports[0].find("\\KUNINST Korvel Report "), std::string::npos) << reports[0];
    EXPECT_TRUE(ReportsIn(box.Path("APP\\")).empty() && ReportsIn(box.Dir()).empty()) << "a report beside the product";
    std::vector<std::string> lines = Lines(ReadTextFile(reports[0]));
    ASSERT_GE(lines.size(), 10u) << ReadTextFile(reports[0]);
    EXPECT_EQ(lines[0], "Korvel Uninstall report");
    EXPECT_TRUE(HasLine(lines, "Log: " + install.LogPath()));
    EXPECT_TRUE(HasLine(lines, "Method: automatic"));
    EXPECT_TRUE(HasLine(lines, "Run: unattended"));
    EXPECT_TRUE(HasLine(lines, "done\tdelete file\t" + a + "\t")) << ReadTextFile(reports[0]);
    EXPECT_TRUE(HasLine(lines, "left out\tdelete file\t" + keep + "\tthe log does not remove it by default"))
        << ReadTextFile(reports[0]);
    EXPECT_TRUE(HasLine(lines, "done\tdelete file\t" + install.LogPath() + "\t")) << "the log's own removal";
    EXPECT_EQ(lines[lines.size() - 3], "Restart: not needed");
    EXPECT_EQ(lines[lines.size() - 2], "Outcome: done");
    EXPECT_EQ(lines[lines.size() - 1], "Exit code: 0");
    EXPECT_TRUE(PathExists(keep)) << "the file left out";
    EXPECT_FALSE(PathExists(a));
}
