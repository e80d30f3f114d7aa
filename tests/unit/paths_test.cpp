#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "test_folder.h"

TEST(Paths, FileNamePart) {
    struct Case {
        const char *path;
        const char *expected;
    } cases[] = {
        {"C:\\APP\\INSTALL.LOG", "INSTALL.LOG"},
        {"INSTALL.LOG", "INSTALL.LOG"},
        {"C:\\APP\\", ""},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_STREQ(FileNamePart(c.path), c.expected) << c.path;
}

TEST(Paths, NameKeepsItsLetters) {
    struct Case {
        const char *name;
        bool keeps;
    } cases[] = {
        {"Shared Library.dll", true},
        {"KULOG", true},
        {"A_B.C", true},
        {"MYAPPL~1", false},       // an alias, or a name that may be one
        {"NAME.", false},          // the system drops the dot
        {"NAME ", false},          // and the blank
        {"..", false},
        {"", false},
        {"C:", false},             // a drive
        {"A/B", false},            // a separator
        {"*.DLL", false},          // patterns
        {"A?B", false},
        {"A<B", false},
        {"A\"B", false},
        {"co-op", false},          // the collation weighs the hyphen apart
        {"caf\xe9", false},       // not plain ASCII
    };
    for (const Case &c : cases) EXPECT_EQ(NameKeepsItsLetters(c.name), c.keeps) << c.name;
}

// A listed name is joined to its folder's path only when it can name nothing but an entry there.
TEST(Paths, IsEntryName) {
    struct Case {
        const char *name;
        bool entry;
    } cases[] = {
        {"GIZMO.EXE", true},
        {"Read Me First.txt", true},
        {"MYAPPL~1", true},                         // a short alias names the entry too
        {"caf\xe9", true},                          // a national letter of the code page
        {".profile", true},
        {"..\\..\\windows\\win.ini", false},      // a fullwidth backslash as the code page spells it
        {"x\\..\\..\\users", false},
        {"a/b", false},
        {"C:x", false},                              // a drive, or a stream
        {"???.txt", false},                          // letters the code page has no room for
        {"A*B", false},
        {"A\"B", false},
        {"A<B", false},
        {"A|B", false},
        {"tab\tname", false},
        {".", false},
        {"..", false},
        {"", false},
        {"NAME.", false},                            // the system drops the dot: another entry
        {"NAME ", false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsEntryName(c.name), c.entry) << c.name;
}

TEST(Paths, ShortFormMayBegin) {
    struct Case {
        const char *path;
        const char *text;
        bool may;
    } cases[] = {
        {"C:\\KULOG\\APP\\", "C:\\KULOG\\APP\\", true},
        {"c:\\kulog\\", "C:\\KULOG\\APP\\", true},
        {"C:\\KULOG\\OTHER\\", "C:\\KULOG\\APP\\", false},
        {"C:\\OTHER\\", "C:\\KULOG\\APP\\", false},
        {"C:\\KULOG\\APP\\DATA\\", "C:\\KULOG\\APP\\", false},   // deeper than the text
        {"D:\\KULOG\\", "C:\\KULOG\\APP\\", true},                 // a drive is not compared here
        {"C:\\My Application Folder\\", "C:\\MYAPPL~1\\", true},     // the text holds an alias
        {"C:\\MYAPPL~1\\", "C:\\KULOG\\", true},                    // the path holds one
        {"C:\\KULOG.\\", "C:\\KULOG\\", true},                      // its dot is dropped
        {"C:\\co-op\\", "C:\\coop\\", true},                        // compared by the collation
        {"C:\\OTHER\\", "C:\\caf\xe9\\", true},                     // a text that is not plain
        {"\\\\server\\share\\A\\", "\\\\server\\share\\B\\", false},
        {"C:\\KULOG\\", "", false},
    };
    for (const Case &c : cases) EXPECT_EQ(ShortFormMayBegin(c.path, c.text), c.may) << c.path << " / " << c.text;
}

TEST(Paths, ShortenPathForDisplay) {
    const char *sixtyEight = "C:\\Abc\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz01234.dll";
    ASSERT_EQ(strlen(sixtyEight), 68u);
    struct Case {
        const char *prefix;
        const char *path;
        const char *expected;
    } cases[] = {
        {"Removing File:\r\n", "C:\\Program Files\\Some Company\\Some Product\\Bin\\file.dll",
         "Removing File:\r\nC:\\...\\Some Product\\Bin\\file.dll"},
        {"", sixtyEight, "C:\\Abc\\abcdefghijklmnopqrstuvwxyzabcdefghijkl..."},
        {"", "C:\\Program Files\\Some Company\\Product\\file.dll", "C:\\Program Files\\Some Company\\Product\\file.dll"},
        // No backslash at all: only the cut applies.
        {"", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
         "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs..."},
        // At the limits: 48 characters stay whole; 49 are elided, or cut when there is no backslash.
        {"", "C:\\Program Files\\Some Company\\Product\\file12.dll",
         "C:\\Program Files\\Some Company\\Product\\file12.dll"},
        {"", "C:\\Program Files\\Some Company\\Product\\file123.dll", "C:\\...\\Product\\file123.dll"},
        {"", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv"},
        {"", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs..."},
        // No later backslash brings it to 32 characters: only the cut applies.
        {"", "C:\\ab\\cdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.dll",
         "C:\\ab\\cdefghijklmnopqrstuvwxyzabcdefghijklmno..."},
    };
    for (const Case &c : cases) {
        char buffer[128];
        memset(buffer, 0xbd, sizeof buffer);
        strcpy(buffer, c.prefix);
        ShortenPathForDisplay(buffer, sizeof buffer, c.path);
        EXPECT_STREQ(buffer, c.expected) << c.path;
    }
    EXPECT_EQ(strlen("C:\\...\\Some Product\\Bin\\file.dll"), 32u);
    EXPECT_EQ(strlen("C:\\Program Files\\Some Company\\Product\\file12.dll"), 48u);
    EXPECT_EQ(strlen("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw"), 49u);
}

TEST(Paths, ShortenPathForDisplayStaysInTheBuffer) {
    char buffer[20];
    memset(buffer, 0xbd, sizeof buffer);
    strcpy(buffer, "Removing:");
    ShortenPathForDisplay(buffer + 0, 16, "C:\\Program Files\\App\\file.dll");
    EXPECT_STREQ(buffer, "Removing:C:\\Pro");
    EXPECT_EQ(static_cast<unsigned char>(buffer[16]), 0xbd);
}

// Wildcards act in the last component only, as the system's search does: a pattern in a directory
// part, or a pattern ending in a backslash, finds nothing.
TEST(PathsFind, WildcardsOnlyInTheLastComponent) {
    TestFolder folder("pathsfind");
    ASSERT_TRUE(CreateDirectoryA(folder.Path("Sub").c_str(), nullptr));
    ASSERT_TRUE(folder.Write("Sub\\Name.txt", "x"));
    struct Case {
        const char *relative;
        const char *found;  // nullptr: nothing
    } cases[] = {
        {"S*b", "Sub"},
        {"S?b", "Sub"},
        {"Sub\\*.txt", "Name.txt"},
        {"Sub\\N*e.t?t", "Name.txt"},
        {"*\\Name.txt", nullptr},
        {"S?b\\Name.txt", nullptr},
        {"S*\\*", nullptr},
        {"*\\", nullptr},
        {"Sub\\", nullptr},
    };
    for (const Case &c : cases) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(folder.Path(c.relative).c_str(), &found);
        if (!c.found) {
            EXPECT_EQ(search, INVALID_HANDLE_VALUE) << c.relative << " found " << found.cFileName;
        } else if (search == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << c.relative << " found nothing";
        } else {
            EXPECT_STREQ(found.cFileName, c.found) << c.relative;
        }
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
}

// Many "*" against a long name that they do not match: answered at once. A matcher that tries
// every way of sharing the name among the stars would not finish within the test's time limit.
TEST(PathsFind, ManyStarsAnswerAtOnce) {
    TestFolder folder("pathsstars");
    std::string name(60, 'a');
    ASSERT_TRUE(folder.Write(name, "x"));
    std::string pattern;
    for (int i = 0; i < 25; i++) pattern += "*a";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.Path(pattern + "b").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    search = FindFirstFileA(folder.Path(pattern + "*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.cFileName, name);
    FindClose(search);
}

// The normalisation looks components up only until one holds a wildcard; that one and the rest
// stay as written, however many stars it holds and whatever the folder holds.
TEST(PathsFind, NormalizationStopsAtAWildcard) {
    TestFolder folder("pathswild");
    ASSERT_TRUE(CreateDirectoryA(folder.Path("Sub").c_str(), nullptr));
    ASSERT_TRUE(folder.Write("Sub\\Name.txt", "x"));
    ASSERT_TRUE(folder.Write("Sub\\" + std::string(60, 'a'), "x"));
    char base[TEXT_SIZE];
    CopyText(base, folder.Path("Sub"));
    ASSERT_TRUE(NormalizePath(base, sizeof base, true)) << base;
    std::string stars;
    for (int i = 0; i < 25; i++) stars += "*a";
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {folder.Path("SUB\\NAME.TXT"), std::string(base) + "\\Name.txt"},
        {folder.Path("SUB\\*\\NAME.TXT"), std::string(base) + "\\*\\NAME.TXT"},
        {folder.Path("SUB\\N?me.txt\\x"), std::string(base) + "\\N?me.txt\\x"},
        {folder.Path("SUB\\" + stars + "b\\\\NAME.TXT"), std::string(base) + "\\" + stars + "b\\\\NAME.TXT"},
    };
    for (const Case &c : cases) {
        char path[TEXT_SIZE];
        CopyText(path, c.input);
        EXPECT_TRUE(NormalizePath(path, sizeof path, true)) << c.input;
        EXPECT_EQ(std::string(path), c.expected) << c.input;
    }

    // A relative name whose first component holds the stars, in a folder of long names.
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(base));
    std::string relative = stars + "\\\\" + stars + "\\Name.txt";
    char path[TEXT_SIZE];
    CopyText(path, relative);
    EXPECT_TRUE(NormalizePath(path, sizeof path, true));
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(std::string(path), relative);
}
