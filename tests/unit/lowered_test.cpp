// The note of lowered counters as text: the log's stamp on its first line, then "<outcome> <path>".
#include <gtest/gtest.h>

#include <string>

#include "uninstall/lowered.h"

TEST(LoweredNote, StampIsTheFirstLine) {
    EXPECT_EQ(NoteStampOf("120 7 9\r\n1 C:\\A.DLL\r\n"), "120 7 9");
    EXPECT_EQ(NoteStampOf("120 7 9\n"), "120 7 9");
    EXPECT_EQ(NoteStampOf("120 7 9"), "120 7 9") << "a note stopped after its stamp";
    EXPECT_EQ(NoteStampOf(""), "");
}

TEST(LoweredNote, OutcomeOfAPath) {
    const std::string note = "120 7 9\r\n1 C:\\APP\\A.DLL\r\n2 C:\\APP\\B.DLL\n9 C:\\APP\\C.DLL\r\n1C:\\APP\\D.DLL\r\n"
                             "1 C:\\APP\\E.DLLX\r\n2 C:\\APP\\F.DLL";
    const struct Case {
        const char *path;
        int32_t outcome;
    } cases[] = {
        {"C:\\APP\\A.DLL", 1},
        {"c:\\app\\a.dll", 1},  // letter case does not matter
        {"C:\\APP\\B.DLL", 2},  // a line ended by LF alone
        {"C:\\APP\\C.DLL", 0},  // no such outcome
        {"C:\\APP\\D.DLL", 0},  // no blank after the outcome
        {"C:\\APP\\E.DLL", 0},  // a longer path is another file
        {"C:\\APP\\F.DLL", 0},  // the last line has no line break: cut short, its path may be cut too
        {"C:\\APP", 0},
        {"120 7 9", 0},         // the stamp names no file
    };
    for (const Case &c : cases) EXPECT_EQ(NotedOutcome(note, c.path), c.outcome) << c.path;
    EXPECT_EQ(NotedOutcome("", "C:\\APP\\A.DLL"), 0);
}

TEST(LoweredNote, OnceOnlyActions) {
    const std::string note = "120 7 9\r\n1 C:\\APP\\A.DLL\r\nP 0 C:\\APP\\CLEAN.EXE /quiet\r\nR C:\\APP\\A.DLL\r\n"
                             "U C:\\APP\\B.DLL\nC rollback\r\nP 1 C:\\APP\\LAST.EXE";
    const struct Case {
        char kind;
        const char *key;
        bool noted;
    } cases[] = {
        {ACTION_PROGRAM_RUN, "0 C:\\APP\\CLEAN.EXE /quiet", true},
        {ACTION_PROGRAM_RUN, "0 c:\\app\\clean.exe /QUIET", true},  // letter case does not matter
        {ACTION_PROGRAM_RUN, "1 C:\\APP\\CLEAN.EXE /quiet", false},  // the same command at another place
        {ACTION_PROGRAM_RUN, "0 C:\\APP\\CLEAN.EXE", false},         // another command
        {ACTION_REGISTERED, "C:\\APP\\A.DLL", true},
        {ACTION_UNREGISTERED, "C:\\APP\\A.DLL", false},               // registered, not unregistered
        {ACTION_UNREGISTERED, "C:\\APP\\B.DLL", true},                // a line ended by LF alone
        {ACTION_CUT, "rollback", true},
        {ACTION_PROGRAM_RUN, "1 C:\\APP\\LAST.EXE", false},           // cut short by a stopped run
        {'1', "C:\\APP\\A.DLL", true},                               // a counter's line has the same shape
        {ACTION_REGISTERED, "", false},
    };
    for (const Case &c : cases) EXPECT_EQ(NotedAction(note, c.kind, c.key), c.noted) << c.kind << " " << c.key;
    EXPECT_EQ(NotedOutcome(note, "C:\\APP\\B.DLL"), 0) << "an action's line is no counter's";
}

// The INI copies a stopped run left open: each "I" line that no later "i" line of the same key closes.
TEST(LoweredNote, OpenActions) {
    const std::string note = "120 7 9\r\nI C:\\~QXU0001.TMP|C:\\A.INI\r\ni C:\\~QXU0001.TMP|C:\\A.INI\r\n"
                             "I C:\\~QXU0001.TMP|C:\\B.INI\r\nI C:\\~QXU0002.TMP|C:\\C.INI\r\n"
                             "i c:\\~qxu0002.tmp|c:\\c.ini\r\nI C:\\~QXU0003.TMP|C:\\D.INI\r\nI C:\\~QXU0004.TMP|C:\\E.I";
    static std::string open;
    open.clear();
    EachOpenAction(note, ACTION_INI_COPY, ACTION_INI_COPY_GONE, [](std::string_view key) {
        open.append(key.data(), key.size());
        open += ";";
    });
    // A name used again for another file after its first copy went; a last line cut short is none.
    EXPECT_EQ(open, "C:\\~QXU0001.TMP|C:\\B.INI;C:\\~QXU0003.TMP|C:\\D.INI;");
}

TEST(LoweredNote, ContentStamp) {
    // The digest runs on across pieces as over the whole.
    const std::string log = "***  one\r\nTitle: T\r\n";
    uint32_t whole = LogDigest(kLogDigestStart, log.data(), log.size());
    EXPECT_EQ(LogDigest(LogDigest(kLogDigestStart, log.data(), 5), log.data() + 5, log.size() - 5), whole);
    EXPECT_NE(LogDigest(kLogDigestStart, "***  one\r\nTitle: U\r\n", log.size()), whole);
    const struct Case {
        const char *stamp;
        bool parsed;
        uint32_t size, digest;
    } cases[] = {
        {"20 811c9dc5", true, 20, 0x811c9dc5u},
        {"0 0", true, 0, 0},
        {"4294967295 ffffffff", true, 4294967295u, 0xffffffffu},
        {"4294967296 0", false, 0, 0},     // larger than any size noted
        {"120 7 9", false, 0, 0},          // size and last-write time: an earlier version's stamp
        {"20 811C9DC5", false, 0, 0},      // digests are written in small letters
        {"20  811c9dc5", false, 0, 0},
        {"20 811c9dc5 ", false, 0, 0},
        {"20", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        uint32_t size = 0, digest = 0;
        EXPECT_EQ(ParseContentStamp(c.stamp, size, digest), c.parsed) << c.stamp;
        if (!c.parsed) continue;
        EXPECT_EQ(size, c.size) << c.stamp;
        EXPECT_EQ(digest, c.digest) << c.stamp;
    }
}
