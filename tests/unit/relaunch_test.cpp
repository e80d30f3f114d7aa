// The relaunch command and what the relaunched copy reads from it: blanks, quotes, the bound of the
// command, and the round trip through the copy's own command-line reading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/cmdline.h"
#include "shell/relaunch.h"

// Each case pins the layout: the copy, " /z ", the program, one blank, then the log directory as
// given. A copy or program path containing a blank is quoted, while the log directory never is,
// even with a blank in it; an empty log directory leaves the command ending in a blank.
TEST(Relaunch, Command) {
    const struct Case {
        const char *context, *copy, *program, *logDirectory, *expected;
    } cases[] = {
        {"short paths", "C:\\TEMP\\QXR1A2B.EXE", "C:\\APP\\KUNINST.EXE", "C:\\APP\\",
         "C:\\TEMP\\QXR1A2B.EXE /z C:\\APP\\KUNINST.EXE C:\\APP\\"},
        {"no log read", "C:\\TEMP\\QXR1A2B.EXE", "C:\\APP\\KUNINST.EXE", "",
         "C:\\TEMP\\QXR1A2B.EXE /z C:\\APP\\KUNINST.EXE "},
        {"temporary folder with a blank", "C:\\My Temp\\QXR1A2B.EXE", "C:\\APP\\KUNINST.EXE", "C:\\APP\\",
         "\"C:\\My Temp\\QXR1A2B.EXE\" /z C:\\APP\\KUNINST.EXE C:\\APP\\"},
        {"program folder with a blank", "C:\\TEMP\\QXR1A2B.EXE", "C:\\My App\\KUNINST.EXE", "C:\\My App\\",
         "C:\\TEMP\\QXR1A2B.EXE /z \"C:\\My App\\KUNINST.EXE\" C:\\My App\\"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        char buffer[256];
        ASSERT_TRUE(BuildRelaunchCommand(buffer, sizeof buffer, c.copy, c.program, c.logDirectory));
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(Relaunch, CommandThatDoesNotFitIsRefused) {
    std::string copy = "C:\\TEMP\\QXR1A2B.EXE", program = "C:\\APP\\KUNINST.EXE";
    // The nine fixed characters are "C:\" (3), the final backslash (1), " /z " (4) and the blank
    // before the log directory (1). With a 19-character copy and an 18-character program this
    // gives 209 'L's, so the command is exactly 255 characters plus its terminator in 256.
    std::string logDirectory = "C:\\" + std::string(255 - copy.size() - program.size() - 9, 'L') + "\\";
    const std::string whole = copy + " /z " + program + " " + logDirectory;
    ASSERT_EQ(whole.size(), 255u);
    // Eight bytes beyond the 256 the call is told about are filled with 0xbd, so any write past
    // the bound shows up in the loop at the end.
    std::vector<char> buffer(256 + 8, '\xbd');
    EXPECT_TRUE(BuildRelaunchCommand(buffer.data(), 256, copy.c_str(), program.c_str(), logDirectory.c_str()));
    EXPECT_EQ(std::string(buffer.data()), whole);

    // One character more would cut the log directory into some other, shorter folder.
    logDirectory.insert(3, "X");
    std::fill(buffer.begin(), buffer.end(), '\xbd');
    // At 256 characters the terminator no longer fits, so the call must refuse and leave an empty
    // string rather than a shortened command.
    EXPECT_FALSE(BuildRelaunchCommand(buffer.data(), 256, copy.c_str(), program.c_str(), logDirectory.c_str()));
    EXPECT_STREQ(buffer.data(), "") << "a cut command was left";
    for (size_t i = 256; i < buffer.size(); i++) EXPECT_EQ(buffer[i], '\xbd') << "wrote past the buffer at " << i;
}

// The first token, quoted or up to a blank, is the program, and its folder is that path without
// its last backslash part. After one blank comes the log folder, minus one trailing backslash.
// Text right after a closing quote leaves no log folder, and a program path ending in a backslash
// is not a file.
TEST(Relaunch, RemainderOfTheCopy) {
    const struct Case {
        const char *remainder, *program, *programDirectory, *logDirectory;
        bool isFile;
    } cases[] = {
        {"C:\\APP\\KUNINST.EXE C:\\APP\\LOG\\", "C:\\APP\\KUNINST.EXE", "C:\\APP", "C:\\APP\\LOG", true},
        {"C:\\APP\\KUNINST.EXE", "C:\\APP\\KUNINST.EXE", "C:\\APP", "", true},  // no blank: no log folder
        {"C:\\APP\\KUNINST.EXE ", "C:\\APP\\KUNINST.EXE", "C:\\APP", "", true},
        {"C:\\APP\\ C:\\LOG", "C:\\APP\\", "C:\\APP", "C:\\LOG", false},  // a folder is not deleted as a file
        {"C:\\APP\\KUNINST.EXE C:\\My Logs\\", "C:\\APP\\KUNINST.EXE", "C:\\APP", "C:\\My Logs", true},
        {"C:\\APP\\KUNINST.EXE C:\\LOG\\\\", "C:\\APP\\KUNINST.EXE", "C:\\APP", "C:\\LOG\\", true},  // one backslash dropped
        {"\"C:\\My App\\KUNINST.EXE\" C:\\MYAPP~1\\", "C:\\My App\\KUNINST.EXE", "C:\\My App", "C:\\MYAPP~1", true},
        {"\"C:\\My App\\KUNINST.EXE\"", "C:\\My App\\KUNINST.EXE", "C:\\My App", "", true},
        {"\"C:\\My App\\KUNINST.EXE\"X C:\\LOG", "C:\\My App\\KUNINST.EXE", "C:\\My App", "", true},
        {"\"C:\\unclosed quote", "C:\\unclosed quote", "C:", "", true},
        {"KUNINST.EXE C:\\LOG\\", "KUNINST.EXE", "", "C:\\LOG", true},  // no folder to remove
        {"", "", "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remainder);
        RelaunchTarget target;
        // The 0xbd fill makes every field, including the empty ones, have to be written by the
        // split.
        memset(&target, 0xbd, sizeof target);
        SplitRelaunchRemainder(c.remainder, &target);
        EXPECT_STREQ(target.programPath, c.program);
        EXPECT_STREQ(target.programDirectory, c.programDirectory);
        EXPECT_STREQ(target.logDirectory, c.logDirectory);
        EXPECT_EQ(IsProgramFilePath(target), c.isFile);
    }
}

// The copy reads the command the first run built: its tail, parsed as every tail is, names the
// program and the log folder again, blanks or not.
TEST(Relaunch, CommandReadsBackInTheCopy) {
    const struct Case {
        const char *copy, *program, *logDirectory;
    } cases[] = {
        {"C:\\TEMP\\QXR1A2B.EXE", "C:\\APP\\KUNINST.EXE", "C:\\APP\\"},
        {"C:\\My Temp\\QXR1A2B.EXE", "C:\\My App\\KUNINST.EXE", "C:\\My App\\Logs\\"},
        {"C:\\TEMP\\QXR1A2B.EXE", "C:\\APP\\KUNINST.EXE", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        char command[256];
        ASSERT_TRUE(BuildRelaunchCommand(command, sizeof command, c.copy, c.program, c.logDirectory));
        CommandLine line;
        // The tail after the copy's own path is parsed the same way as any command line; "/z" sets
        // relaunched, and the rest stays in remainder.
        ParseCommandTail(CommandTailOf(command), &line);
        EXPECT_EQ(line.relaunched, 1);
        RelaunchTarget target;
        SplitRelaunchRemainder(line.remainder, &target);
        EXPECT_STREQ(target.programPath, c.program);
        std::string expectedLog = c.logDirectory;
        // The split drops one trailing backslash, so the expected log folder is the given one
        // without its last character.
        if (!expectedLog.empty()) expectedLog.pop_back();
        EXPECT_EQ(std::string(target.logDirectory), expectedLog);
    }
}
