// The command-line grammar and the command tail of the process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/cmdline.h"

// A switch is a slash and one letter, with or without blanks between switches. /A sets automatic
// start, /S sets silent and automatic start, and /R sets rollback. Any other letter, or a letter
// straight after a switch, ends the switches: in "/AS" the S starts the log path. The first word
// after the switches is the log path, and a blank after it starts a title, even an empty one. A
// quote opening or closing the title is dropped, and one inside it stays. /Z counts as a relaunch
// only with no other switch, and the whole rest is then the log path.
TEST(CommandLine, Grammar) {
    struct Case {
        const char *tail;
        int automaticStart, silent, rollback, relaunched;
        const char *logPath;
        int hasTitle;
        const char *title;
    } cases[] = {
        {"", 0, 0, 0, 0, "", 0, ""},
        {"C:\\APP\\INSTALL.LOG", 0, 0, 0, 0, "C:\\APP\\INSTALL.LOG", 0, ""},
        {"/A/S C:\\APP\\INSTALL.LOG", 1, 1, 0, 0, "C:\\APP\\INSTALL.LOG", 0, ""},
        {"/AS C:\\APP\\INSTALL.LOG", 1, 0, 0, 0, "S", 1, "C:\\APP\\INSTALL.LOG"},
        {"/a /s  /r C:\\L", 1, 1, 1, 0, "C:\\L", 0, ""},
        {"/Q C:\\L", 0, 0, 0, 0, "/Q", 1, "C:\\L"},
        {"/A /Q C:\\L", 1, 0, 0, 0, "/Q", 1, "C:\\L"},
        {"/S /Z C:\\L", 1, 1, 0, 0, "C:\\L", 0, ""},
        {"/Z /S C:\\L", 1, 1, 0, 0, "C:\\L", 0, ""},
        {"C:\\L \"My Product\"", 0, 0, 0, 0, "C:\\L", 1, "My Product"},
        {"C:\\L \"My Product", 0, 0, 0, 0, "C:\\L", 1, "My Product"},
        {"C:\\L My \"Product\"", 0, 0, 0, 0, "C:\\L", 1, "My \"Product"},
        {"C:\\L \"", 0, 0, 0, 0, "C:\\L", 1, ""},
        {"C:\\L ", 0, 0, 0, 0, "C:\\L", 1, ""},
        {"/z", 0, 0, 0, 1, "", 0, ""},
        {"/z C:\\TEMP\\KUNINST.EXE C:\\APP\\", 0, 0, 0, 1, "C:\\TEMP\\KUNINST.EXE C:\\APP\\", 0, ""},
        {"/", 0, 0, 0, 0, "/", 0, ""},
        {"/A", 1, 0, 0, 0, "", 0, ""},
        {"/R/", 0, 0, 1, 0, "/", 0, ""},
    };
    for (const Case &c : cases) {
        CommandLine line;
        // Every field is first filled with a non-zero byte, so one the parser leaves unset shows
        // as a wrong value rather than a lucky zero.
        memset(&line, 0xbd, sizeof line);
        ParseCommandTail(c.tail, &line);
        SCOPED_TRACE(std::string("tail [") + c.tail + "]");
        EXPECT_EQ(line.automaticStart, c.automaticStart);
        EXPECT_EQ(line.silent, c.silent);
        EXPECT_EQ(line.rollback, c.rollback);
        EXPECT_EQ(line.relaunched, c.relaunched);
        EXPECT_STREQ(line.logPath, c.logPath);
        EXPECT_EQ(line.hasTitle, c.hasTitle);
        EXPECT_STREQ(line.title, c.title);
    }
}

// /N is a switch of two characters like the others, in either case and in any company: it sets
// silent and automatic start as /S does, and unattended besides. A letter after it ends the switches
// as any other unknown letter does.
TEST(CommandLine, UnattendedSwitch) {
    // In "/Q /N" the unknown /Q ends the switches first, so /N is only text of the title. In "/NR"
    // the R starts the log path.
    struct Case {
        const char *tail;
        int unattended, silent, automaticStart, rollback;
        const char *logPath;
        const char *title;
    } cases[] = {
        {"/N C:\\L", 1, 1, 1, 0, "C:\\L", ""},
        {"/n C:\\L", 1, 1, 1, 0, "C:\\L", ""},
        {"/N/Z C:\\L", 1, 1, 1, 0, "C:\\L", ""},
        {"/N /R C:\\L", 1, 1, 1, 1, "C:\\L", ""},
        {"/r/n C:\\L Title", 1, 1, 1, 1, "C:\\L", "Title"},
        {"/Z /N C:\\L", 1, 1, 1, 0, "C:\\L", ""},
        {"/NR C:\\L", 1, 1, 1, 0, "R", "C:\\L"},
        {"/N /Q C:\\L", 1, 1, 1, 0, "/Q", "C:\\L"},
        {"/S C:\\L", 0, 1, 1, 0, "C:\\L", ""},
        {"/Q /N C:\\L", 0, 0, 0, 0, "/Q", "/N C:\\L"},
        {"C:\\N", 0, 0, 0, 0, "C:\\N", ""},
        {"/N", 1, 1, 1, 0, "", ""},
    };
    for (const Case &c : cases) {
        CommandLine line;
        memset(&line, 0xbd, sizeof line);
        ParseCommandTail(c.tail, &line);
        SCOPED_TRACE(std::string("tail [") + c.tail + "]");
        EXPECT_EQ(line.unattended, c.unattended);
        EXPECT_EQ(line.silent, c.silent);
        EXPECT_EQ(line.automaticStart, c.automaticStart);
        EXPECT_EQ(line.rollback, c.rollback);
        EXPECT_STREQ(line.logPath, c.logPath);
        EXPECT_STREQ(line.title, c.title);
    }
}

// Only a tail opening with /Z, in either case, starts in place. A /Z after another switch, or a Z
// without its slash, does not. "/Z /S C:\L" starts in place although the grammar does not count
// that tail as a relaunch.
TEST(CommandLine, InPlaceRuns) {
    struct Case {
        const char *tail;
        bool inPlace;
    } cases[] = {
        {"/Z /S C:\\L", true}, {"/z", true}, {"/S /Z C:\\L", false}, {"", false}, {"Z", false}, {"/", false},
    };
    for (const Case &c : cases) EXPECT_EQ(StartsInPlace(c.tail), c.inPlace) << "tail [" << c.tail << "]";
}

// The INSTALL.LOG found beside the program is the log path as it is, blanks and all: on a volume
// without short names its folder may hold a blank, and no part of it is ever a title.
TEST(CommandLine, LogBesideTheProgramIsTakenWhole) {
    // "C:\" is 3 characters and the name is 12, so with 260 x's the path is 275 characters long.
    // Such a path is refused, leaving the log path empty.
    const std::string tooLong = "C:\\" + std::string(260, 'x') + "\\INSTALL.LOG";
    struct Case {
        const char *context;
        std::string tail, beside;
        const char *logPath;
        int silent, hasTitle;
    } cases[] = {
        {"folder with a blank", "", "D:\\My Apps\\INSTALL.LOG", "D:\\My Apps\\INSTALL.LOG", 0, 0},
        {"several blanks", "", "D:\\A B\\C D\\INSTALL.LOG", "D:\\A B\\C D\\INSTALL.LOG", 0, 0},
        {"short form", "", "D:\\MYAPPS~1\\INSTALL.LOG", "D:\\MYAPPS~1\\INSTALL.LOG", 0, 0},
        {"a slash first is no switch", "", "/S\\INSTALL.LOG", "/S\\INSTALL.LOG", 0, 0},
        {"a tail wins over the log beside", "/S C:\\L Title", "D:\\My Apps\\INSTALL.LOG", "C:\\L", 1, 1},
        {"no log beside", "", "", "", 0, 0},
        {"a log path too long is none", "", tooLong, "", 0, 0},
    };
    for (const Case &c : cases) {
        CommandLine line;
        memset(&line, 0xbd, sizeof line);
        // ParseRunCommand takes the command tail and the path of the log beside the program. A
        // non-empty tail is parsed by the grammar, and the log beside is then left unused.
        ParseRunCommand(c.tail, c.beside, &line);
        EXPECT_STREQ(line.logPath, c.logPath) << c.context;
        EXPECT_EQ(line.silent, c.silent) << c.context;
        EXPECT_EQ(line.hasTitle, c.hasTitle) << c.context << ": title [" << line.title << "]";
        // Neither source makes a relaunch.
        EXPECT_EQ(line.relaunched, 0) << c.context;
    }
}

// A tail over 255 characters is cut. A cut within the log path would name another file (the first
// 249 characters of a longer path may well be another product's log): the path is refused. A cut
// within the title only shortens the caption.
TEST(CommandLine, LongTailRefusesACutLogPath) {
    // other is a whole log path of exactly 249 characters: a 9-character folder, 228 'o's and the
    // 12-character name.
    const std::string folder = "C:\\OTHER\\", name = "\\INSTALL.LOG";
    const std::string other = folder + std::string(249 - folder.size() - name.size(), 'o') + name;
    ASSERT_EQ(other.size(), 249u);
    // The 255-character limit works out as follows. "/S " plus 252 x's is exactly 255, so it is
    // kept whole. "/S C:\L " is 8 characters, so a 300-character title keeps 247, and the
    // remainder after the switches is the other 252. A relaunch takes the whole remainder as its
    // log path, so 300 p's are cut and refused.
    struct Case {
        const char *context;
        std::string tail;
        int logPathCut;
        std::string logPath, remainder;
        size_t titleLength;
    } cases[] = {
        {"a log path of 301 characters", "/S " + other + std::string(52, 'x'), 1, "", "", 0},
        {"a log path of 252 characters fills the tail", "/S " + std::string(252, 'x'), 0, std::string(252, 'x'),
         std::string(252, 'x'), 0},
        {"a long title is cut, the log path stays", "/S C:\\L " + std::string(300, 't'), 0, "C:\\L",
         "C:\\L " + std::string(247, 't'), 247},
        {"a relaunched remainder that does not fit", "/z " + std::string(300, 'p'), 1, "", "", 0},
    };
    for (const Case &c : cases) {
        CommandLine line;
        memset(&line, 0xbd, sizeof line);
        ParseCommandTail(c.tail, &line);
        // logPathCut reports that the path was refused, which leaves logPath and remainder empty.
        EXPECT_EQ(line.logPathCut, c.logPathCut) << c.context;
        EXPECT_EQ(std::string(line.logPath), c.logPath) << c.context;
        EXPECT_EQ(std::string(line.remainder), c.remainder) << c.context;
        if (c.titleLength) {
            EXPECT_EQ(strlen(line.title), c.titleLength) << c.context;
        }
        // The switches before the cut are read in every case, so a refused path still leaves
        // silent or relaunched set.
        EXPECT_EQ(line.silent || line.relaunched, 1) << c.context << ": the switches are read";
    }
}

// The program name is skipped whether quoted or not, and then so are blanks, tabs and the control
// characters 1 and 31 before the tail; trailing blanks stay. An unclosed quote around the name
// leaves no tail. Bytes above 127 belong to the tail and are not skipped like the control
// characters.
TEST(CommandLine, TailOfProcessCommandLine) {
    struct Case {
        const char *commandLine;
        const char *tail;
    } cases[] = {
        {"KUNINST.EXE /S C:\\L", "/S C:\\L"},
        {"\"C:\\Program Files\\KUNINST.EXE\" /S C:\\L", "/S C:\\L"},
        {"\"C:\\Program Files\\KUNINST.EXE\"/A", "/A"},
        {"KUNINST.EXE\t \t/A  ", "/A  "},
        {"KUNINST.EXE", ""},
        {"\"C:\\Unclosed KUNINST.EXE /A", ""},
        {"C:\\KUNINST.EXE \x01\x1f" "C:\\L", "C:\\L"},
        {"C:\\KUNINST.EXE \xe9t\xe9", "\xe9t\xe9"},
    };
    for (const Case &c : cases) EXPECT_STREQ(CommandTailOf(c.commandLine), c.tail) << c.commandLine;
}
