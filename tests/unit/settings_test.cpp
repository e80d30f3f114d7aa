// Message lookup, gradient settings and band geometry, against real INI files in a test folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/platform.h"
#include "base/runstate.h"
#include "base/messages.h"
#include "shell/settings.h"
#include "test_folder.h"

namespace {

// Tests message lookup, gradient and run settings, band colours and band geometry, and on
// non-Windows builds the host layer's emulated file calls. SettingsFile writes an INI into a
// TestFolder named after the current test and points the global runState.settingsPath at it,
// putting the old pointer back in TearDown. Lookup surrounds the output buffer with guard bytes so
// that any write past the stated size fails the test. ReadGradientSettings and ReadRunSettings
// fill fields of runState from the [Settings] section, while LoadMessageText reads Msg<n> keys
// from [Language] and falls back to built-in texts. On Windows, ThisInstance returns the running
// module, which carries the string table; elsewhere it returns null.
HINSTANCE ThisInstance() {
#ifdef _WIN32
    return GetModuleHandleA(nullptr);  // the unit tests carry the program's string table
#else
    return nullptr;
#endif
}

// Points the settings path at a file of the test folder for the test's duration.
class SettingsFile : public ::testing::Test {
protected:
    // Empty contents writes no file, so the path names a file that does not exist.
    // runState.settingsPath points into path_, so that string must outlive every read; a later Use
    // reassigns both together.
    void Use(const std::string &name, const std::string &contents) {
        if (!contents.empty()) {
            ASSERT_TRUE(folder_.Write(name, contents));
        }
        path_ = folder_.Path(name);
        runState.settingsPath = path_.data();
    }
    // saved_ keeps the global pointer that was set before the test, because path_ dies with the
    // fixture.
    void SetUp() override { saved_ = runState.settingsPath; }
    void TearDown() override { runState.settingsPath = saved_; }
    std::string Lookup(int id, size_t size = 256) {
        // The buffer has 8 guard bytes of 0xbd past size, but LoadMessageText is given only size.
        // If any guard byte changes, the lookup wrote too far. c_str cuts the result at the first
        // terminator.
        std::string buffer(size + 8, '\xbd');
        LoadMessageText(ThisInstance(), id, buffer.data(), size);
        for (size_t i = size; i < buffer.size(); i++)
            EXPECT_EQ(buffer[i], '\xbd') << "message " << id << " wrote past " << size << " bytes";
        return std::string(buffer.c_str());
    }
    // Each test gets a folder named after itself, so no two tests share an INI file.
    TestFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::string path_;
    char *saved_ = nullptr;
};

}  // namespace

TEST_F(SettingsFile, MessageLookup) {
    // The Msg5 line under [Settings] must be ignored, because only [Language] is searched. The
    // expectations show these rules: "|" becomes CRLF; a value of DEL alone gives the built-in
    // text, while DEL followed by more text is kept as it stands; an empty value gives empty text;
    // keys match in any case, with blanks around "=" and quotes removed; messages absent from the
    // file get their built-in text.
    Use("lookup.ini",
        "[Settings]\r\nMsg5=Not this section\r\n"
        "[Language]\r\n"
        "Msg5=Choose Files\r\n"
        "Msg68=Restart needed.|Press OK.\r\n"
        "Msg6=\x7f\r\n"
        "Msg7=\x7fmore\r\n"
        "Msg8=\r\n"
        "Msg9=a||b|\r\n"
        "msg10 = \"Quoted text\"\r\n");
    struct Case {
        int id;
        const char *expected;
    } cases[] = {
        {MSG_PRIVATE_FILES_TITLE, "Choose Files"},
        {MSG_RESTART_QUESTION, "Restart needed.\r\nPress OK."},
        {MSG_PRIVATE_FILES_TEXT,
         "The following files should be deleted to remove the software from your system.  Press the Select "
         "All button to remove all of the listed files or select the files individually."},
        {MSG_WELCOME_TEXT, "\x7fmore"},
        {MSG_SYSTEM_FILES_TITLE, ""},
        {MSG_SYSTEM_FILES_TEXT, "a\r\n\r\nb\r\n"},
        {MSG_METHOD_TEXT, "Quoted text"},
        {MSG_LOG_FILTER, "Installation Logs"},
        {MSG_STATUS_FILE, "Removing File:\r\n"},
        {999, ""},  // neither in the file nor built in: empty, not the DEL mark
    };
    for (const Case &c : cases) EXPECT_EQ(Lookup(c.id), c.expected) << "message " << c.id;
}

TEST_F(SettingsFile, NoSettingsFileGivesBuiltInTexts) {
    // With no file, every lookup falls back to the built-in strings.
    Use("missing.ini", "");
    EXPECT_EQ(Lookup(MSG_PRODUCT_NAME), "Korvel Uninstall");
    EXPECT_EQ(Lookup(MSG_UNINSTALL), "Uninstall");
}

TEST_F(SettingsFile, LineBreaksNeverRunPastTheBuffer) {
    // Each "|" takes two bytes, and a break is written only if both bytes and the terminator fit.
    // For "ab|cd" with size 5: "ab" takes 2, CRLF takes 2 and the terminator takes the last byte.
    // With size 4, the break would leave no room for the terminator, so the result stops at "ab".
    // For "|||" with size 6, a third break would need 7 bytes, so two remain.
    Use("bounded.ini", "[Language]\r\nMsg5=ab|cd\r\nMsg6=|||\r\n");
    struct Case {
        int id;
        size_t size;
        const char *expected;
    } cases[] = {
        {MSG_PRIVATE_FILES_TITLE, 7, "ab\r\ncd"},
        {MSG_PRIVATE_FILES_TITLE, 6, "ab\r\nc"},
        {MSG_PRIVATE_FILES_TITLE, 5, "ab\r\n"},
        {MSG_PRIVATE_FILES_TITLE, 4, "ab"},
        {MSG_PRIVATE_FILES_TITLE, 3, "ab"},
        {MSG_PRIVATE_FILES_TITLE, 1, ""},
        {MSG_PRIVATE_FILES_TEXT, 7, "\r\n\r\n\r\n"},
        {MSG_PRIVATE_FILES_TEXT, 6, "\r\n\r\n"},
        {MSG_PRIVATE_FILES_TEXT, 2, ""},
    };
    for (const Case &c : cases) EXPECT_EQ(Lookup(c.id, c.size), c.expected) << "message " << c.id << " size " << c.size;
}

TEST_F(SettingsFile, GradientSettings) {
    // Colours are kept as read, with no clamping, so -5 and 300 stay. Each delta is End minus
    // Start: 300 - (-5) = 305. End Blue is absent, and a delta of -10 from a start of 10 shows
    // that a missing end reads as 0.
    Use("gradient.ini",
        "[Settings]\r\nStart Red=200\r\nEnd Red=0\r\nStart Green=-5\r\nEnd Green=300\r\n"
        "Start Blue=10\r\nNo Background=1\r\n");
    ReadGradientSettings();
    EXPECT_EQ(runState.startColour[0], 200);
    EXPECT_EQ(runState.startColour[1], -5);
    EXPECT_EQ(runState.startColour[2], 10);
    EXPECT_EQ(runState.colourDelta[0], -200);
    EXPECT_EQ(runState.colourDelta[1], 305);
    EXPECT_EQ(runState.colourDelta[2], -10);
    EXPECT_EQ(runState.noBackground, 1);

    // This switches to a missing file in the same test. The second read overwrites every field, so
    // the defaults show: start blue 255, end 0, noBackground 0.
    Use("gradient-missing.ini", "");
    ReadGradientSettings();
    EXPECT_EQ(runState.startColour[2], 255);
    EXPECT_EQ(runState.colourDelta[2], -255);
    EXPECT_EQ(runState.noBackground, 0);
}

// Integers as the system reads them: digits up to the first other character, an empty value
// gives the default, letters alone give 0.
TEST_F(SettingsFile, IntegerSettingsAsTheSystemReadsThem) {
    // The section and key names are written in lower case, with blanks around "=", and they still
    // match. Traced: "12abc" gives 12, "abc" gives 0, an empty value gives the default 255, "+7"
    // gives 7 and "\"9\"" gives 9. The red delta is 7 - 12 = -5.
    Use("integers.ini",
        "[settings]\r\nstart red = 12abc\r\nStart Green=abc\r\nStart Blue=\r\nEnd Red=+7\r\nEnd Green=\"9\"\r\n");
    ReadGradientSettings();
    EXPECT_EQ(runState.startColour[0], 12);
    EXPECT_EQ(runState.startColour[1], 0) << "no digits";
    EXPECT_EQ(runState.startColour[2], 255) << "empty value: the default";
    EXPECT_EQ(runState.colourDelta[0], 7 - 12);
    EXPECT_EQ(runState.colourDelta[1], 9 - 0) << "quotes around the value are dropped";
}

// The keys that shape the run: read as text, a value that is not plainly a number in range gives
// the designed default rather than whatever digits it starts with.
TEST_F(SettingsFile, RunSettings) {
    struct Case {
        const char *context;
        const char *contents;  // the settings file; empty: none
        uint32_t statusPause;
        uint32_t removeInUse;
    } cases[] = {
        {"no settings file", "", 10, 0},
        {"keys missing", "[Settings]\r\nStart Red=1\r\n", 10, 0},
        {"no pause", "[Settings]\r\nStatus Pause=0\r\n", 0, 0},
        {"the most", "[Settings]\r\nStatus Pause=1000\r\nRemove In Use At Restart=1\r\n", 1000, 1},
        {"above the most", "[Settings]\r\nStatus Pause=1001\r\n", 10, 0},
        {"negative", "[Settings]\r\nStatus Pause=-1\r\nRemove In Use At Restart=-1\r\n", 10, 0},
        {"letters", "[Settings]\r\nStatus Pause=ten\r\n", 10, 0},
        {"digits and letters", "[Settings]\r\nStatus Pause=5ms\r\nRemove In Use At Restart=1x\r\n", 10, 0},
        {"empty", "[Settings]\r\nStatus Pause=\r\nRemove In Use At Restart=\r\n", 10, 0},
        {"leading zeros, blanks around, any case", "[settings]\r\nstatus pause = 0025 \r\n"
                                                   "REMOVE IN USE AT RESTART=01\r\n", 25, 1},
        {"switch above one", "[Settings]\r\nRemove In Use At Restart=2\r\n", 10, 0},
        {"too long to hold", "[Settings]\r\nStatus Pause=000000000000000000000000000001\r\n", 10, 0},
        {"other section", "[Language]\r\nStatus Pause=0\r\nRemove In Use At Restart=1\r\n", 10, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Both fields are filled with a mark before each case, so a case that leaves a field
        // unwritten fails instead of passing on the previous case's value.
        runState.statusPause = 0xbdbdbdbd;
        runState.removeInUseAtRestart = 0xbdbdbdbd;
        // Each case gets its own file name, so no case reads a file that was written for another.
        Use("run" + std::to_string(n++) + ".ini", c.contents);
        ReadRunSettings();
        EXPECT_EQ(runState.statusPause, c.statusPause) << c.context;
        EXPECT_EQ(runState.removeInUseAtRestart, c.removeInUse) << c.context;
    }
    // runState is global, so the run settings are set back for the tests that follow.
    runState.statusPause = STATUS_PAUSE_DEFAULT_MS;
    runState.removeInUseAtRestart = 0;
}

// RunSettingValue accepts only bare decimal digits whose value lies within minimum..maximum, and
// any other text gives fallback. Signs, a trailing blank, hex, empty text and values past 32 bits
// all fall back, and "3" below a minimum of 5 gives 6. RunSettings accepts " 0025 ", so the blanks
// around a value in the file must be gone before this function sees it.
TEST(RunSetting, ValueOfText) {
    struct Case {
        const char *text;
        uint32_t minimum, maximum, fallback, expected;
    } cases[] = {
        {"0", 0, 1000, 10, 0},           {"1000", 0, 1000, 10, 1000}, {"1001", 0, 1000, 10, 10},
        {"", 0, 1000, 10, 10},           {"+5", 0, 1000, 10, 10},     {"5 ", 0, 1000, 10, 10},
        {"4294967306", 0, 1000, 10, 10}, {"99999999999999999999", 0, 0xFFFFFFFF, 7, 7},
        {"3", 5, 9, 6, 6},               {"0x10", 0, 1000, 10, 10},   {"1", 0, 1, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunSettingValue(c.text, c.minimum, c.maximum, c.fallback), c.expected)
            << "\"" << c.text << "\" in " << c.minimum << ".." << c.maximum;
}

// The expectations fit the formula start + delta * band / 95, truncated toward zero and then
// clamped to 0..255. So band 0 is the start colour and band 95 is start + delta. In the last row,
// red adds INT32_MAX twice. Expecting 255 shows that the sum does not wrap to a negative value.
// Green comes to INT32_MIN + INT32_MAX = -1, which clamps to 0.
TEST(Gradient, BandColour) {
    struct Case {
        int32_t start[3], delta[3];
        int band;
        BandRgb expected;
    } cases[] = {
        {{0, 0, 255}, {0, 0, -255}, 0, {0, 0, 255}},      // defaults: pure blue at the top
        {{0, 0, 255}, {0, 0, -255}, 95, {0, 0, 0}},       // and black at the bottom
        {{300, 0, 0}, {0, 0, 255}, 1, {255, 0, 2}},       // clamped red; 255 / 95 = 2.68 truncated
        {{300, 0, 0}, {0, 0, 255}, 95, {255, 0, 255}},
        {{200, 0, 0}, {-200, 0, 0}, 1, {198, 0, 0}},      // -200 / 95 truncates toward zero
        {{-10, 0, 0}, {20, 0, 0}, 40, {0, 0, 0}},         // -10 + 8 below zero becomes 0
        {{INT32_MAX, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, 0}, 95, {255, 0, 0}},
    };
    for (const Case &c : cases) {
        BandRgb got = BandColour(c.start, c.delta, c.band);
        EXPECT_EQ(got.r, c.expected.r) << "band " << c.band << " start red " << c.start[0];
        EXPECT_EQ(got.g, c.expected.g) << "band " << c.band << " start green " << c.start[1];
        EXPECT_EQ(got.b, c.expected.b) << "band " << c.band << " start blue " << c.start[2];
    }
}

TEST(Gradient, BandBottoms) {
    // Each bottom fits (band + 1) * height / 96, truncated. For 480 pixels, that gives bands 5
    // pixels high.
    for (int i = 0; i < GRADIENT_BANDS; i++) EXPECT_EQ(BandBottom(i, 480), 5 * (i + 1)) << "band " << i;
    // Traced with height 100: band 22 gives 2300 / 96 = 23, and band 23 gives 2400 / 96 = 25. So
    // band 23 is 2 pixels high while the others here are 1.
    const int32_t first25[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26};
    for (int i = 0; i < 25; i++) EXPECT_EQ(BandBottom(i, 100), first25[i]) << "band " << i;
    EXPECT_EQ(BandBottom(95, 100), 100);
    // Below 96 pixels some bands have no height at all.
    int empty = 0;
    // A band counts as empty when its bottom equals the previous bottom, or 0 for band 0. At 50
    // pixels, the 96 bottoms reach each value 1..50 for the first time exactly once. That makes 50
    // bands with height and 46 without.
    for (int i = 0; i < GRADIENT_BANDS; i++) empty += BandBottom(i, 50) == (i ? BandBottom(i - 1, 50) : 0);
    EXPECT_EQ(empty, 46);
    EXPECT_EQ(BandBottom(0, 50), 0);
    EXPECT_EQ(BandBottom(95, 50), 50);
}

#ifndef _WIN32
// The host layer's files: names match without regard to case, as on Windows.
TEST(HostFiles, CaseInsensitiveNames) {
    TestFolder folder("HostFiles");
    ASSERT_TRUE(folder.Write("Install.Log", "x"));
    // The folder and the file are named here in a case that differs from the one used to write
    // them.
    EXPECT_NE(GetFileAttributesA("c:\\KUTEST\\hostfiles\\INSTALL.LOG"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\kutest\\HostFiles"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\kutest\\HostFiles\\missing.log"), INVALID_FILE_ATTRIBUTES);
    // Relative names then resolve against this directory, which is also named in a different case.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\KUTEST\\HostFiles"));
    EXPECT_NE(GetFileAttributesA("install.log"), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("C:\\kutest\\hostfiles\\*.LOG", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The search reports the name as it was stored, not in the case of the pattern.
    EXPECT_STREQ(found.cFileName, "Install.Log");
    EXPECT_FALSE(FindNextFileA(search, &found));
    FindClose(search);
}

// Lookups the host remembers for fuzz targets are forgotten at every change made through it.
TEST(HostFiles, RememberedLookupsFollowChanges) {
    TestFolder folder("HostRemember");
    HostRememberLookups(true);
    std::string file = folder.Path("New File.txt");
    // This first miss is remembered. For the next check to see the file, the create through
    // _lcreat has to forget it.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    HFILE handle = _lcreat(file.c_str(), 0);
    ASSERT_NE(handle, HFILE_ERROR);
    EXPECT_EQ(_lwrite(handle, "abc", 3), 3u);
    _lclose(handle);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_ARCHIVE) << "created through the host";
    WIN32_FIND_DATAA found;
    // The host also finds the file by its 8.3 short name.
    HANDLE search = FindFirstFileA(folder.Path("NEWFIL~1.TXT").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "New File.txt");
    EXPECT_EQ(found.nFileSizeLow, 3u);
    FindClose(search);
    EXPECT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    // The read-only bit is added to the archive bit that was set when the file was created.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    // Read-only is cleared first, as on Windows, where a read-only file cannot be deleted.
    EXPECT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "deleted through the host";
    std::string sub = folder.Path("Sub");
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), INVALID_FILE_ATTRIBUTES);
    HostRememberLookups(false);
}

// What is remembered is bounded: past the bound everything is forgotten, so a change made behind
// the host's back shows again (while it was remembered, it did not).
TEST(HostFiles, RememberedLookupsAreBounded) {
    TestFolder folder("HostBound");
    HostRememberLookups(true);
    std::string file = folder.Path("late.txt");
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    // TestFolder writes directly to disk and not through the host, so the remembered miss stays in
    // force.
    ASSERT_TRUE(folder.Write("late.txt", "x"));
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "not remembered";
    // 100000 distinct misses exceed the bound, which forgets everything, including the miss for
    // late.txt.
    for (int i = 0; i < 100000; i++) GetFileAttributesA(folder.Path("missing" + std::to_string(i)).c_str());
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_ARCHIVE) << "remembered without end";
    HostRememberLookups(false);
}

// A file served from memory is read in place of its contents on disk, and only for reading.
TEST(HostFiles, ServedFileReadsFromMemory) {
    TestFolder folder("HostServe");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "on disk"));
    std::string path = folder.Path("INSTALL.LOG");
    const char served[] = "from memory";
    // The size leaves out the terminator, so 11 bytes are served. The path is given in upper case
    // but opened in lower case, so the served file matches names in any case as well.
    HostServeFile(path.c_str(), served, sizeof served - 1);
    HFILE file = _lopen(folder.Path("install.log").c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    char buffer[32] = {};
    EXPECT_EQ(_lread(file, buffer, 4), 4u);
    // This asks for 27 bytes and gets only the 7 left after the first 4.
    EXPECT_EQ(_lread(file, buffer + 4, sizeof buffer - 5), sizeof served - 1 - 4);
    EXPECT_EQ(_lread(file, buffer, 4), 0u) << "at the end";
    EXPECT_STREQ(buffer, "from memory");
    // Seeking 6 bytes back from the end of 11 bytes puts the position at 5, the start of "memory".
    EXPECT_EQ(_llseek(file, -6, FILE_END), 5);
    char rest[8] = {};
    EXPECT_EQ(_lread(file, rest, sizeof rest - 1), 6u);
    EXPECT_STREQ(rest, "memory");
    EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), 0);
    EXPECT_EQ(_llseek(file, 2, FILE_CURRENT), 2);
    EXPECT_EQ(_lread(file, rest, 2), 2u);
    EXPECT_EQ(std::string(rest, 2), "om");
    // A position before the start is refused with HFILE_ERROR.
    EXPECT_EQ(_llseek(file, -1, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    // Null stops serving. The same path then reads the 7 bytes on disk, which serving never
    // changed.
    HostServeFile(nullptr, nullptr, 0);
    file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(_lread(file, buffer, sizeof buffer - 1), 7u);
    _lclose(file);
    EXPECT_STREQ(buffer, "on disk");
}
#endif
