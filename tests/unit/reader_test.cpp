// The install log reader against fixture logs in a sandbox folder C:\KULOG: natively through the
// host layer, and under Wine against real files, a real registry and Wine's service manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/paths.h"
#include "log/scan.h"
#include "log_sandbox.h"
#include "base/text.h"

using namespace logtest;

namespace {
// The log most tests read. Its folder, C:\KULOG\APP\, is the logDirectory and the DirectoryList[0]
// entry the tests expect when no record names a folder that contains it.
constexpr char kLog[] = "C:\\KULOG\\APP\\INSTALL.LOG";

// Fixture texts live in the source tree and may hold %SYS% or %WIN% placeholders, so callers pass
// them through Substitute before they read or compare them.
std::string Fixture(const char *name) { return ReadSourceFile(std::string("tests/unit/logs/") + name); }

// Runs of the dump that differ, as "expected | actual" lines, for a readable failure message.
std::string Differences(const std::string &expected, const std::string &actual) {
    std::istringstream e(expected), a(actual);
    std::string le, la, out;
    // The loop ends only when both streams are exhausted, so extra lines at the end of either text
    // are reported too.
    for (int line = 1;; line++) {
        bool moreE = static_cast<bool>(std::getline(e, le));
        bool moreA = static_cast<bool>(std::getline(a, la));
        if (!moreE && !moreA) break;
        if (le != la) out += "line " + std::to_string(line) + ": expected [" + le + "] got [" + la + "]\n";
        // A getline that fails at the end of its stream need not empty its string. Clearing both
        // strings keeps a finished side from repeating its last line in every later comparison.
        le.clear();
        la.clear();
    }
    return out;
}

// The short form of a path as the reader makes it.
std::string ShortFormOf(const std::string &path) {
    // NormalizePath works in place in a 256-byte buffer. Tests compare the result with the long
    // path to tell whether this file system makes short aliases at all.
    char form[256];
    CopyText(form, path);
    NormalizePath(form, sizeof form, false);
    return std::string(form);
}

}  // namespace

// All sandbox setup comes from LogTest. Tests with several cases call TearDown and then SetUp
// themselves, so that each case begins from a fresh sandbox and reader state.
class ReaderTest : public LogTest {};

// Each fixture log shows one family of records; its .expected file is the whole model after
// reading it, in kuninst-log's format.
TEST_F(ReaderTest, FixtureLogsGiveTheirModel) {
    // Each case is one fixture log with the entries that must exist for its records to be taken. A
    // record that names a missing file is left out, as
    // EveryDroppedRecordIsNotedWithOffsetAndReason shows, so the expected model depends on these
    // lists.
    struct Case {
        const char *log;
        const char *files;   // files (and folders, with a final backslash) that exist, ;-separated
        const char *shared;  // files counted under SharedDLLs
    } cases[] = {
        {"files.log",
         "C:\\KULOG\\APP\\A.DLL;C:\\KULOG\\APP\\B.EXE;C:\\KULOG\\APP\\ACME.LNK;C:\\KULOG\\APP\\SHARED.DLL;"
         "C:\\KULOG\\APP\\PLAIN.DLL;C:\\KULOG\\APP\\SAVED.DLL;C:\\KULOG\\APP\\C.DLL;C:\\KULOG\\APP\\D.DLL;"
         "C:\\KULOG\\APP\\CONFIG.SYS;C:\\KULOG\\APP\\NOBAK.TXT",
         "C:\\KULOG\\APP\\SHARED.DLL"},
        {"system.log",
         "%SYS%\\KUSYS1.DLL;%SYS%\\KUSYS2.DLL;%WIN%\\KUWIN.INI;%SYS%\\KUSUB\\KUSUB.DLL;%SYS%\\WIN32S\\KU32S.DLL;"
         "C:\\KULOG\\APP\\C.DLL",
         ""},
        {"dirs.log", "", ""},
        {"ini.log", "C:\\KULOG\\APP\\NEW.INI;C:\\KULOG\\APP\\NEW2.INI", ""},
        {"registry.log", "", ""},
        {"config.log", "", ""},
        {"lookahead.log", "C:\\KULOG\\APP\\A.DLL", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        // TearDown before SetUp ends the previous case's sandbox first, so files and INI values
        // made for one fixture cannot change the next fixture's model.
        TearDown();
        SetUp();
        std::vector<std::string> made;
        // Placeholders are expanded before the list is split on ';', so each path names a real
        // place. An empty list makes no entries and nothing to delete later.
        std::istringstream files(Substitute(c.files));
        for (std::string path; std::getline(files, path, ';');) {
            MakeEntry(path);
            made.push_back(path);
        }
        // Only files.log counts a file under SharedDLLs. An empty string skips the call.
        if (c.shared[0]) Shared(c.shared);
        // Only for ini.log does the INI file get two present values before the read, and that
        // fixture's expected model depends on them.
        if (std::string(c.log) == "ini.log") {
            // Present values decide which changed entries are offered.
            WritePrivateProfileStringA("Main", "Kept", "new", "C:\\KULOG\\APP\\APP.INI");
            WritePrivateProfileStringA("Main", "Added", "new", "C:\\KULOG\\APP\\APP.INI");
        }
        // Read is given the log's path and its text with placeholders expanded. It returns the
        // model as a dump in the same format as the .expected file.
        std::string actual = Read(kLog, Substitute(Fixture(c.log)));
        std::string name = c.log;
        // The .expected name is the log's name with its last four characters, ".log", replaced, so
        // "files.log" gives "files.expected".
        std::string expected = Substitute(Fixture((name.substr(0, name.size() - 4) + ".expected").c_str()));
        std::string differences = Differences(expected, actual);
        // Comparing the difference text with "" makes a failure print only the lines that differ,
        // instead of two whole dumps.
        EXPECT_EQ(differences, "");
        // The whole model beside the test executable, for a look at what changed.
        if (!differences.empty()) WriteFile(name + ".actual", actual);
        for (const std::string &path : made) {
            // rfind from position 0 is a prefix test. Entries outside C:\KULOG, such as
            // system.log's files in the system and Windows folders, are deleted here so that they
            // do not stay behind there.
            if (path.rfind("C:\\KULOG", 0) != 0) DeleteFileA(path.c_str());
        }
        // These are the subfolders that system.log needs in the system directory. In the other
        // cases they do not exist, and the calls simply fail.
        RemoveDirectoryA(Substitute("%SYS%\\KUSUB").c_str());
        RemoveDirectoryA(Substitute("%SYS%\\WIN32S").c_str());
    }
}

// A file named again, in any letter case, is the same record; a name with a hyphen or an apostrophe
// is compared by the collation, and a second read starts from nothing.
TEST_F(ReaderTest, RepeatedFilesAreOneRecordWhateverTheirCase) {
    // One plain name, one with a hyphen and one with an apostrophe, so that names compared by the
    // collation are covered as well as plain letter case.
    const char *files[] = {"C:\\KULOG\\APP\\ONE.DLL", "C:\\KULOG\\APP\\TWO-B.DLL", "C:\\KULOG\\APP\\BOB'S.DLL"};
    for (const char *file : files) MakeEntry(file);
    // The upgrade section names all three files again, in other letter case and in another order.
    // Each merged record takes the later section's number, 2, as its copyIndex.
    std::string dump = Read(kLog, "***  INSTALLATION\r\nTitle: Repeat\r\n"
                                  "File Copy: C:\\KULOG\\APP\\ONE.DLL\r\n"
                                  "File Copy: C:\\KULOG\\APP\\TWO-B.DLL\r\n"
                                  "File Copy: C:\\KULOG\\APP\\BOB'S.DLL\r\n"
                                  "***  UPGRADE\r\n"
                                  "File Copy: c:\\kulog\\app\\bob's.dll\r\n"
                                  "File Copy: c:\\kulog\\app\\one.dll\r\n"
                                  "File Copy: C:\\KULOG\\APP\\Two-b.dll\r\n");
    // Three records, not six: each repeat joins the record of its first spelling, and that record
    // keeps the path as it was first written.
    EXPECT_EQ(Field(dump, "PrivateFileList.count"), "3");
    for (int i = 0; i < 3; i++) {
        std::string item = "PrivateFileList[" + std::to_string(i) + "]";
        EXPECT_EQ(Field(dump, item + ".path"), files[i]);
        EXPECT_EQ(Field(dump, item + ".copyIndex"), "2") << files[i] << " is the upgrade's too";
    }
    // This is a second log read into the same fixture. A count of 2, and the lower-case path as
    // this log writes it, show that nothing from the first read survives.
    dump = Read(kLog, "***  INSTALLATION\r\nTitle: Again\r\n"
                      "File Copy: C:\\KULOG\\APP\\TWO-B.DLL\r\n"
                      "File Copy: C:\\KULOG\\APP\\one.dll\r\n");
    EXPECT_EQ(Field(dump, "PrivateFileList.count"), "2");
    EXPECT_EQ(Field(dump, "PrivateFileList[1].path"), "C:\\KULOG\\APP\\one.dll");
}

// Every list finds its earlier record whatever the letter case of the repeat, also where the texts
// are not plain ASCII (a hyphen, an accented letter): the digests of the keys never hide a repeat.
TEST_F(ReaderTest, RepeatedRecordsOfEveryListAreOneRecordWhateverTheirCase) {
    // Each list gets a record in the first section and a repeat in the upgrade, in other letter
    // case, some with a hyphen or a byte outside ASCII. The table below checks that every repeat
    // joined its earlier record, taking index 2, instead of making a new one.
    std::string dump = Read(kLog, "***  INSTALLATION\r\nTitle: Repeat\r\n"
                                  "Made Dir: C:\\KULOG\\DEEP\\INNER\r\n"
                                  "Made Dir: C:\\KULOG\\Caf\xe9-D\r\n"
                                  "File Tree: C:\\KULOG\\TREE\r\n"
                                  "RegDB Tree: Software\\Korvel\\Tree\r\nRegDB Root: 1\r\n"
                                  "RegDB Key: Software\\Korvel\\Key\r\nRegDB Val: v\r\nRegDB Name: N-1\r\n"
                                  "RegDB Root: 2\r\n"
                                  "RegDB Key: Software\\Korvel\\Edit\r\nRegDB Val: v\r\nRegDB Name: N\r\n"
                                  "RegDB Type: 1\r\nRegDB Root: 2\r\nRegDB Old: first\r\n"
                                  "Icon Group: Korvel\r\nIcon Name: Caf\xe9\r\nIcon Cmd: A.EXE\r\n"
                                  "Execute Path: C:\\KULOG\\RUN.EXE\r\nExecute Name: Run\r\n"
                                  "Create Service: KorvelService\r\n"
                                  "***  UPGRADE\r\n"
                                  "Made Dir: c:\\kulog\\deep\r\n"
                                  "Made Dir: C:\\KULOG\\CAF\xc9-d\\SUB\r\n"
                                  "File Tree: c:\\kulog\\tree\\*.*\r\n"
                                  "RegDB Tree: SOFTWARE\\korvel\\TREE\r\nRegDB Root: 1\r\n"
                                  "RegDB Tree: Software\\Korvel\\Tree\r\nRegDB Root: 2\r\n"
                                  "RegDB Key: software\\korvel\\key\r\nRegDB Val: v\r\nRegDB Name: n-1\r\n"
                                  "RegDB Root: 2\r\n"
                                  "RegDB Key: SOFTWARE\\KORVEL\\EDIT\r\nRegDB Val: v\r\nRegDB Name: n\r\n"
                                  "RegDB Type: 1\r\nRegDB Root: 2\r\nRegDB Old: second\r\n"
                                  "Icon Group: KORVEL\r\nIcon Name: CAF\xc9\r\nIcon Cmd: B.EXE\r\n"
                                  "Execute Path: c:\\kulog\\run.exe\r\n"
                                  "Create Service: KORVELSERVICE\r\n");
    // Pairs of a dump field and its expected text. "DirectoryList[1].path" shows that the repeat
    // C:\KULOG\DEEP, which contains C:\KULOG\DEEP\INNER, replaces the deeper folder. The tree in
    // the upgrade, written with *.*, is the same tree as the one in the first section.
    const struct {
        const char *field;
        const char *expected;
    } fields[] = {
        {"DirectoryList.count", "4"},  // the log's own folder and the three named
        {"DirectoryList[1].path", "C:\\KULOG\\DEEP\\"},  // cut to the repeat that contains it
        {"DirectoryList[1].index", "2"},
        {"DirectoryList[2].path", "C:\\KULOG\\Caf\xe9-D\\"},
        {"DirectoryList[2].index", "2"},
        {"DirectoryList[3].treeIndex", "2"},
        {"RegTreeList.count", "2"},  // another root is another tree
        {"RegTreeList[0].index", "2"},
        {"RegKeyList.count", "1"},
        {"RegKeyList[0].index", "2"},
        {"RegEditList.count", "1"},
        {"IconList.count", "1"},
        {"IconList[0].command", "B.EXE"},
        {"ProgramList.count", "1"},
        {"ProgramList[0].index", "2"},
        {"ServiceList.count", "1"},
        {"ServiceList[0].index", "2"},
    };
    // On a mismatch the whole dump is printed after the field name, so the failure shows what the
    // reader made instead.
    for (const auto &f : fields) EXPECT_EQ(Field(dump, f.field), f.expected) << f.field << "\n" << dump;
}

// As the cases show, a trailing INSTALLATION, Installation, INSTALL or Install is cut from the
// title, and so are two such words in a row. Lower-case ones are kept ("Acme installation install"
// stays whole). A word that is all the title holds after its first blank is kept too: "Title:
// INSTALL" gives " INSTALL". A tab after the colon is skipped like a blank.
TEST_F(ReaderTest, TitleTrimmingAndCaption) {
    struct Case {
        const char *titleLine;
        const char *windowTitle;  // from the command line, or null
        const char *productTitle;
        const char *caption;
    } cases[] = {
        {"Title: ACME INSTALLATION", nullptr, "ACME", "Uninstall ACME"},
        {"Title: Acme Setup Install", nullptr, "Acme Setup", "Uninstall Acme Setup"},
        {"Title: Acme Install Installation", nullptr, "Acme", "Uninstall Acme"},
        {"Title: Acme installation install", nullptr, "Acme installation", "Uninstall Acme installation"},
        {"Title:  INSTALLATION", nullptr, " INSTALLATION", "Uninstall  INSTALLATION"},
        {"Title: X INSTALL", nullptr, "X", "Uninstall X"},
        {"Title:  INSTALL", nullptr, " INSTALL", "Uninstall  INSTALL"},
        {"Title:\tTabbed", nullptr, "Tabbed", "Uninstall Tabbed"},
        {"Title:", nullptr, "", "Uninstall "},
        {"Title: Acme", "Given title", "Acme", "before"},
    };
    // Each case starts from a fresh sandbox, so a caption or title left by one case cannot pass
    // for the next case's result.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.titleLine);
        TearDown();
        SetUp();
        // The window title is copied into a buffer that outlives the Read call, because
        // runState.windowTitle holds only a pointer. With a given title the caption stays
        // "before", the value it has when nothing sets it.
        char given[64];
        if (c.windowTitle) CopyText(given, c.windowTitle);
        runState.windowTitle = c.windowTitle ? given : nullptr;
        Shown shown;
        // Each case is one section line and its title line. Shown collects the message boxes and
        // the window caption, and no case may show a box.
        std::string dump = Read(kLog, std::string("***  X\r\n") + c.titleLine + "\r\n", &shown);
        EXPECT_EQ(Field(dump, "result"), "0");
        EXPECT_EQ(Field(dump, "productTitle"), c.productTitle);
        EXPECT_EQ(shown.windowCaption, c.caption);
        EXPECT_EQ(shown.boxes, 0);
    }
}

// Every case fails with result 1 and exactly one box captioned "Korvel Uninstall". windowCaption
// keeps its default "before" unless a title was read before the failure, as in the last case,
// whose first title set "Uninstall A".
TEST_F(ReaderTest, FailuresAreReportedAndEndTheRead) {
    struct Case {
        const char *context;
        const char *log;  // null: no log file at all
        const char *text;
        const char *caption;
        const char *windowCaption = "before";  // no caption before the title is read
    } cases[] = {
        {"missing log", nullptr, "Could not open INSTALL.LOG file.", "Korvel Uninstall"},
        {"empty log", "", "Invalid INSTALL.LOG file.", "Korvel Uninstall"},
        {"no space after the asterisks", "***\r\nTitle: A\r\n", "Invalid INSTALL.LOG file.", "Korvel Uninstall"},
        {"no title line", "***  A\r\nFile Copy: C:\\X\r\n", "Invalid INSTALL.LOG file.", "Korvel Uninstall"},
        {"title in lower case", "***  A\r\ntitle: A\r\n", "Invalid INSTALL.LOG file.", "Korvel Uninstall"},
        {"first line not a section", "Title: A\r\n***  A\r\nTitle: B\r\n", "Invalid INSTALL.LOG file.", "Korvel Uninstall"},
        // Records before the first title would be passed over and the log deleted with them undone.
        {"title in another case, records, then an upgrade's title",
         "***  A\r\nTITLE: A\r\nFile Copy: C:\\KULOG\\APP\\A.DLL\r\n***  B\r\nTitle: B\r\n", "Invalid INSTALL.LOG file.",
         "Korvel Uninstall"},
        {"a record before the title", "***  A\r\nRegDB Key: Software\\A\r\nTitle: A\r\n", "Invalid INSTALL.LOG file.",
         "Korvel Uninstall"},
        {"a second section before the title", "***  A\r\n***  B\r\nTitle: A\r\n", "Invalid INSTALL.LOG file.",
         "Korvel Uninstall"},
        // A second title in one section: the section line of an appended upgrade is missing.
        {"an upgrade appended without its section line",
         "***  A\r\nTitle: A\r\nCreate Service: S\r\nTitle: B\r\nCreate Service: T\r\n", "Invalid INSTALL.LOG file.",
         "Korvel Uninstall", "Uninstall A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        TearDown();
        SetUp();
        Shown shown;
        int result = -1;
        // A null log means there is no file at all. ReadOnly is used there so that no log text is
        // written at kLog, which gives the "Could not open" message.
        if (c.log) {
            Read(kLog, c.log, &shown, &result);
        } else {
            ReadOnly(kLog, &shown, &result);
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(shown.boxes, 1);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.windowCaption, c.windowCaption);
    }
}

// Offsets are byte positions in the log. The first section and the padding come to exactly 5000
// bytes, and the ASSERT guards that arithmetic before the reader is judged on it.
TEST_F(ReaderTest, SectionsAndLastSectionOffset) {
    std::string first = "***  ONE\r\nTitle: A\r\n";
    // first is 20 bytes ("***  ONE\r\n" 10 and "Title: A\r\n" 10). "Comment: " and "\r\n" add 11
    // more, so there are 5000 - 20 - 11 = 4969 x's, and first plus padding is 20 + 4980 = 5000
    // bytes.
    std::string padding = "Comment: " + std::string(5000 - first.size() - 11, 'x') + "\r\n";
    // "*** OEM" has a single blank after the asterisks and still counts as the second section.
    std::string log = first + padding + "*** OEM\r\nCreate Service: S\r\n";
    ASSERT_EQ(log.find("*** OEM"), 5000u);
    std::string dump = Read(kLog, log);
    EXPECT_EQ(Field(dump, "sectionCount"), "2");
    EXPECT_EQ(Field(dump, "lastSectionOffset"), "5000");
    // The service after the OEM line belongs to section 2, the section that line opens.
    EXPECT_EQ(Field(dump, "ServiceList[0].index"), "2");

    // With a single section, the last section begins at offset 0.
    dump = Read(kLog, "***  ONE\r\nTitle: A\r\nCreate Service: S\r\n");
    EXPECT_EQ(Field(dump, "sectionCount"), "1");
    EXPECT_EQ(Field(dump, "lastSectionOffset"), "0");

    // Lone carriage returns, stray line feeds and a last section line without a carriage return.
    dump = Read(kLog, "***  ONE\rTitle: A\r\n\n\r\r*** TWO\r\n\r\n***  THREE");
    EXPECT_EQ(Field(dump, "sectionCount"), "3");
    EXPECT_EQ(Field(dump, "lastSectionOffset"), "33");
}

// The log's own folder is offered as DirectoryList[0] with index 32767 when no section made it. A
// Made Dir that contains the log's folder takes that place, with its section number, and raises
// logDirectory. A log in a drive root, in the system directory or in an ancestor of it gets no own
// entry.
TEST_F(ReaderTest, OwnDirectoryEntryAndLogDirectory) {
    // This machine's system directory, so that the last two cases hold however it is spelled.
    std::string system = SystemDirectory();
    struct Case {
        std::string context;
        std::string logPath;
        std::string records;
        std::string logDirectory;
        std::string ownEntry;  // DirectoryList[0].path, or <absent>
        const char *ownIndex;
    } cases[] = {
        {"log in an application folder", kLog, "", "C:\\KULOG\\APP\\", "C:\\KULOG\\APP\\", "32767"},
        // The created parent takes the place of the log's own entry, with its section.
        {"created parents raise logDirectory", "C:\\KULOG\\APP\\DATA\\INSTALL.LOG",
         "Made Dir: C:\\KULOG\\APP\r\nMade Dir: C:\\KULOG\\APP\\DATA\r\n", "C:\\KULOG\\APP\\", "C:\\KULOG\\APP\\", "1"},
        {"an unrelated directory leaves it", kLog, "Made Dir: C:\\KULOG\\OTHER\r\n", "C:\\KULOG\\APP\\",
         "C:\\KULOG\\APP\\", "32767"},
        {"log in the root of the drive", "C:\\KULOG.LOG", "", "C:\\", "<absent>", ""},
        {"log in the system directory", system + "\\KULOG.LOG", "", system + "\\", "<absent>", ""},
        {"log in an ancestor of the system directory", system.substr(0, system.rfind('\\')) + "\\KULOG.LOG", "",
         system.substr(0, system.rfind('\\')) + "\\", "<absent>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        TearDown();
        SetUp();
        // The log is written at c.logPath, and some of these paths lie outside C:\KULOG (the drive
        // root, the system directory), so it is deleted right after the read.
        std::string dump = Read(c.logPath, "***  A\r\nTitle: A\r\n" + c.records);
        DeleteFileA(c.logPath.c_str());
        char expected[TEXT_SIZE];
        CopyText(expected, c.logDirectory);
        // logDirectory is kept in short form, so the expected folder goes through the same
        // NormalizePath call.
        NormalizePath(expected, sizeof expected, false);  // the short form of this machine
        EXPECT_EQ(Field(dump, "logDirectory"), expected);
        EXPECT_EQ(Field(dump, "DirectoryList[0].path"), c.ownEntry);
        // An absent entry has no index to check.
        if (c.ownEntry != "<absent>") {
            EXPECT_EQ(Field(dump, "DirectoryList[0].index"), c.ownIndex);
        }
    }
}

// A folder with blanks and a long name has a short alias on file systems that make them. The test
// skips where NormalizePath leaves the folder as it is.
TEST_F(ReaderTest, ShortAndLongNames) {
    const std::string folder = "C:\\KULOG\\My Application Folder";
    const std::string dll = folder + "\\Shared Library.dll";
    MakeEntry(dll);
    char shortFolder[256];
    CopyText(shortFolder, folder);
    NormalizePath(shortFolder, sizeof shortFolder, false);
    if (folder == shortFolder) GTEST_SKIP() << "no short aliases on this file system";
    char shortDll[256];
    CopyText(shortDll, dll);
    NormalizePath(shortDll, sizeof shortDll, false);

    const std::string exe = folder + "\\Register Tool.exe";
    MakeEntry(exe);
    char shortExe[256];
    CopyText(shortExe, exe);
    NormalizePath(shortExe, sizeof shortExe, false);

    // Records made after a self-registration line are matched by the later ones too.
    std::string log = "***  A\r\nTitle: A\r\nFile Copy: " + dll + "\r\nSelf-Register: " + shortDll +
                      "\r\n***  B\r\nFile Copy: " + exe + "\r\nSelf-Register: " + shortExe + "\r\n";
    // The log lies in the folder itself. logDirectory comes out in short form and the own entry in
    // long form. Each Self-Register line, written in short form, is matched to its File Copy
    // through the long form and marks it with its own section number, 1 and 2.
    std::string dump = Read(folder + "\\INSTALL.LOG", log);
    EXPECT_EQ(Field(dump, "logDirectory"), std::string(shortFolder) + "\\") << "short form";
    EXPECT_EQ(Field(dump, "DirectoryList[0].path"), folder + "\\") << "long form";
    EXPECT_EQ(Field(dump, "PrivateFileList[0].selfRegisterIndex"), "1") << "matched through the long form";
    EXPECT_EQ(Field(dump, "PrivateFileList[1].selfRegisterIndex"), "2") << "matched through the long form";
}

// A self-registration line marks the file records whose long form is its own, however either is
// spelled: short folders, a short alias of the name, other letter case. A record of another file
// in the same folder, written before it in any spelling, stays unmarked.
TEST_F(ReaderTest, SelfRegistrationFindsEverySpellingOfItsFile) {
    // Three files in one folder: the one to register, one whose name differs from it by a few
    // letters, and a .txt with the same base name that is read before it in every case.
    const std::string folder = "C:\\KULOG\\My Application Folder";
    const std::string dll = folder + "\\Shared Library.dll";
    const std::string other = folder + "\\Shared Libraries.dll";
    const std::string before = folder + "\\Shared Library.txt";  // read first in every case
    MakeEntry(dll);
    MakeEntry(other);
    MakeEntry(before);
    const std::string shortFolder = ShortFormOf(folder);
    if (folder == shortFolder) GTEST_SKIP() << "no short aliases on this file system";
    const std::string shortDll = ShortFormOf(dll);
    // rfind keeps the leading backslash, so folder + shortName is a whole path: a long folder and
    // a short file name.
    const std::string shortName = shortDll.substr(shortDll.rfind('\\'));
    std::string lowerDll = dll;
    // tolower is given unsigned char values. The lower-case copy serves the letter-case cases.
    for (char &c : lowerDll) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char *context;
        std::string record;
        std::string line;
        const char *index;
    };
    // Each case pairs a File Copy spelling with a Self-Register spelling. Index 1 means the line
    // marked that record; 0 means it did not, as for the other file in either spelling.
    const Case cases[] = {
        {"short record, long line", shortDll, dll, "1"},
        {"long record, short line", dll, shortDll, "1"},
        {"short folder, long name", shortFolder + "\\Shared Library.dll", dll, "1"},
        {"long folder, short name", folder + shortName, lowerDll, "1"},
        {"letter case", lowerDll, dll, "1"},
        {"another file", other, shortDll, "0"},
        {"another file in short form", ShortFormOf(other), dll, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        // The .txt record comes first, in short form. The count of 2 and that record's index of 0
        // show that the Self-Register line passed it over, although it shares the folder and the
        // base name.
        std::string log = "***  A\r\nTitle: A\r\nFile Copy: " + ShortFormOf(before) + "\r\nFile Copy: " + c.record +
                          "\r\nSelf-Register: " + c.line + "\r\n";
        std::string dump = Read(folder + "\\INSTALL.LOG", log);
        EXPECT_EQ(Field(dump, "PrivateFileList.count"), "2");
        EXPECT_EQ(Field(dump, "PrivateFileList[0].selfRegisterIndex"), "0") << "the file before it";
        EXPECT_EQ(Field(dump, "PrivateFileList[1].selfRegisterIndex"), c.index);
    }
}

// A created directory that contains the log's folder raises logDirectory to its short form however
// it is spelled; one beside it, or an alias that names nothing, leaves it.
TEST_F(ReaderTest, CreatedDirectoriesRaiseTheLogDirectoryInAnySpelling) {
    // The log lies in Data Files, below My Application Folder. MakeFolders creates the folders on
    // the log's path, and the X.DLL entry creates Other Folder, so the "beside it" case names a
    // folder that exists.
    const std::string folder = "C:\\KULOG\\My Application Folder";
    const std::string data = folder + "\\Data Files";
    const std::string logPath = data + "\\INSTALL.LOG";
    MakeFolders(logPath);
    MakeEntry(folder + "\\Other Folder\\X.DLL");
    const std::string shortFolder = ShortFormOf(folder);
    if (folder == shortFolder) GTEST_SKIP() << "no short aliases on this file system";
    std::string lowerFolder = folder;
    for (char &c : lowerFolder) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // unchanged is what logDirectory is when nothing raises it: the log's own folder in short
    // form, with a final backslash.
    const std::string unchanged = ShortFormOf(data) + "\\";
    struct Case {
        const char *context;
        std::string directory;
        std::string logDirectory;
    } cases[] = {
        {"long form", folder, shortFolder + "\\"},
        {"short form", shortFolder, shortFolder + "\\"},
        {"other letter case", lowerFolder, shortFolder + "\\"},
        {"short parent, long name", shortFolder + "\\Data Files", unchanged},
        {"a folder beside it", folder + "\\Other Folder", unchanged},
        {"an alias that names nothing", "C:\\KULOG\\MYAPPL~9", unchanged},
        {"its parent's parent", "C:\\KULOG", "C:\\KULOG\\"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        // Each log's only record is one Made Dir, so only that record can move logDirectory.
        // "short parent, long name" names the log's own folder, not a parent of it, so it leaves
        // logDirectory as it is.
        std::string dump = Read(logPath, "***  A\r\nTitle: A\r\nMade Dir: " + c.directory + "\r\n");
        EXPECT_EQ(Field(dump, "logDirectory"), c.logDirectory);
    }
}

TEST_F(ReaderTest, OemSectionsConvertNamesOfFiles) {
    // oem.expected holds the names as these two code pages convert them, and the files below are
    // made in ANSI bytes to match. With other pages the converted names would differ, so the test
    // skips.
    if (GetACP() != 1252 || GetOEMCP() != 437) GTEST_SKIP() << "code pages " << GetACP() << "/" << GetOEMCP();
    MakeEntry("C:\\KULOG\\APP\\CAF\xe9.DLL");
    MakeEntry("C:\\KULOG\\APP\\\xf6.INI");
    std::string dump = Read(kLog, Fixture("oem.log"));
    std::string expected = Substitute(Fixture("oem.expected"));
    std::string differences = Differences(expected, dump);
    EXPECT_EQ(differences, "");
    if (!differences.empty()) WriteFile("oem.log.actual", dump);
}

// Here nothing refuses the rights check. On either platform both rights lines, in either letter
// case, pass without a box, and the service after them is kept.
TEST_F(ReaderTest, RightsCheckOnlyOnWindowsNt) {
    const std::string log = "***  A\r\nTitle: A\r\nUser Rights: Admin\r\nuser rights: admin\r\nCreate Service: S\r\n";
    for (int32_t platform : {PLATFORM_NT, PLATFORM_OTHER}) {
        SCOPED_TRACE(platform);
        runState.platform = platform;
        Shown shown;
        std::string dump = Read(kLog, log, &shown);
        EXPECT_EQ(Field(dump, "result"), "0");
        EXPECT_EQ(shown.boxes, 0) << shown.text;
        EXPECT_EQ(Field(dump, "ServiceList.count"), "1");
        // Read is called once per platform without TearDown, so the model is freed and allocated
        // again to give the second platform an empty one.
        FreeItemModel();
        ASSERT_TRUE(AllocateItemModel());
    }
}

// Fields and lists have fixed sizes. A manufacturer of 200 characters is cut to 127, ten old
// strings of 200 fit, and the service list holds ITEM_CAPACITY records.
TEST_F(ReaderTest, LimitsOfFieldsAndLists) {
    std::string log = "***  A\r\nTitle: A\r\n";
    log += "Manufacturer: " + std::string(200, 'm') + "\r\n";
    log += "RegDB Key: K\r\nRegDB Val: v\r\n";
    for (int i = 0; i < 10; i++) log += "RegDB Old: " + std::string(200, static_cast<char>('a' + i)) + "\r\n";
    // A value too long for its field would name something else: its record is not taken.
    MakeEntry("C:\\KULOG\\APP\\LONG\\");
    log += "Made Dir: C:\\KULOG\\APP\\LONG\\" + std::string(300, 'd') + "\r\n";
    for (int i = 0; i < ITEM_CAPACITY + 1; i++) log += "Create Service: S" + std::to_string(i) + "\r\n";
    log += "Product: read to the end\r\n";
    std::string dump = Read(kLog, log);
    EXPECT_EQ(Field(dump, "manufacturer"), std::string(127, 'm'));
    EXPECT_EQ(Field(dump, "RegEditList[0].oldValue.count"), "10");
    EXPECT_EQ(Field(dump, "RegEditList[0].oldValue[9]"), std::string(200, 'j'));
    // The old strings lie end to end, each 200 characters and a NUL, so 201 bytes. Ten of them end
    // at byte 2010, where one more NUL closes the list.
    EXPECT_EQ(RegEditList.items[0]->oldValue[10 * 201], '\0') << "list closed";
    EXPECT_EQ(Field(dump, "DirectoryList.count"), "1") << "only the log's own directory";
    // The log has one service more than the list holds. The last one taken is S4095, at index
    // 4095, and the Product line after the refused one is still read.
    EXPECT_EQ(Field(dump, "ServiceList.count"), std::to_string(ITEM_CAPACITY));
    EXPECT_EQ(Field(dump, "ServiceList[4095].name"), "S4095");
    EXPECT_EQ(Field(dump, "product"), "read to the end");
}

namespace {
// Filled by the leftOutRecordNote callbacks below, one line for each record the reader leaves out.
std::vector<std::string> leftOutNotes;
void NoteLeftOut(const LeftOutRecord &record) {
    // "keyword|reason", the same form as the expected lists in the cases.
    leftOutNotes.push_back(std::string(record.keyword) + "|" + record.reason);
}
void NoteLeftOutWithOffset(const LeftOutRecord &record) {
    // This form adds the record's offset, for the test that checks where each dropped record
    // begins.
    leftOutNotes.push_back(std::string(record.keyword) + "|" + record.reason + "|" + std::to_string(record.offset));
}
// Ends each line with a newline, so a failed comparison of two lists prints one note per line.
std::string Lines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
}
}  // namespace

// A value line is never turned into another record: a value that fits its field is kept whole,
// and a record with a value that does not fit is left out, so that the uninstall leaves the value,
// entry or file as it is.
TEST_F(ReaderTest, LongValuesAreKeptWholeOrTheirRecordIsLeftOut) {
    // backup250 is "C:\KULOG\BAK\" (13 bytes), 233 b's and ".DLL": 250 in all. backup300 is the
    // same folder and 287 b's: 300 in all.
    const std::string dll = "C:\\KULOG\\APP\\A.DLL";
    const std::string ini = "C:\\KULOG\\APP\\APP.INI";
    const std::string backup250 = "C:\\KULOG\\BAK\\" + std::string(250 - 17, 'b') + ".DLL";
    const std::string backup300 = "C:\\KULOG\\BAK\\" + std::string(300 - 13, 'b');
    // A key record with an optional value-name line and any old-value lines after its root line.
    // With no old lines it is a created value, counted in RegKeyList.
    auto regValue = [](const std::string &name, const std::string &olds) {
        return "RegDB Key: Software\\KorvelTest\r\nRegDB Val: new\r\n" + name + "RegDB Root: 1\r\n" + olds;
    };
    auto old = [](const std::string &value) { return "RegDB Old: " + value + "\r\n"; };
    auto iniEntry = [&ini](const std::string &oldValue) {
        return "INI File: " + ini + "\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: new\r\nINI Old: " + oldValue + "\r\n";
    };
    std::string manyOld;
    // Twelve strings of 200 take 12 × 201 = 2412 bytes, past the 2048 of that case. Ten strings,
    // as in LimitsOfFieldsAndLists, take 2010 bytes and fit.
    for (int i = 0; i < 12; i++) manyOld += old(std::string(200, static_cast<char>('a' + i)));
    struct Check {
        const char *field;
        std::string value;
    };
    struct Case {
        const char *context;
        std::string records;
        std::vector<Check> checks;
        std::vector<std::string> leftOut;  // keyword|reason
    } cases[] = {
        {"changed value of 300 characters: kept whole, still a changed value",
         regValue("", old(std::string(300, 'v'))),
         {{"RegEditList.count", "1"}, {"RegKeyList.count", "0"}, {"RegEditList[0].oldValue[0]", std::string(300, 'v')},
          {"RegEditList[0].rollbackValue[0]", std::string(300, 'v')}},
         {}},
        {"changed value longer than the line buffer: left out, never taken for created",
         regValue("", old(std::string(2100, 'v'))),
         {{"RegEditList.count", "0"}, {"RegKeyList.count", "0"}},
         {std::string("RegDB Key: |") + kLineTooLong}},
        {"old strings over 2048 bytes: left out",
         regValue("", manyOld),
         {{"RegEditList.count", "0"}, {"RegKeyList.count", "0"}},
         {std::string("RegDB Key: |") + kOldValueTooLong}},
        {"value name of 250 characters: kept whole",
         regValue("RegDB Name: " + std::string(250, 'n') + "\r\n", ""),
         {{"RegKeyList.count", "1"}, {"RegKeyList[0].valueName", std::string(250, 'n')}},
         {}},
        {"value name too long: left out, never a record about the key itself",
         regValue("RegDB Name: " + std::string(300, 'n') + "\r\n", old("previous")),
         {{"RegKeyList.count", "0"}, {"RegEditList.count", "0"}},
         {std::string("RegDB Key: |") + kValueTooLong}},
        {"INI old value of 300 characters: kept whole",
         iniEntry(std::string(300, 'o')),
         {{"IniEditList.count", "1"}, {"IniEditList[0].oldValue", std::string(300, 'o')}},
         {}},
        {"INI old value too long for its 512 bytes: left out, the entry stays",
         iniEntry(std::string(600, 'o')),
         {{"IniEditList.count", "0"}},
         {std::string("INI File: |") + kValueTooLong}},
        {"backup path of 250 characters: kept whole, the file is restored from it",
         "File Copy: " + dll + "\r\nBackup Copy: " + backup250 + "\r\n",
         {{"PrivateFileList.count", "1"}, {"PrivateFileList[0].backupPath", backup250},
          {"PrivateFileList[0].removeByDefault", "0"}, {"backupsPresent", "1"}},
         {}},
        {"backup path too long: the file is left out, never deleted as a plain file",
         "File Copy: " + dll + "\r\nBackup Copy: " + backup300 + "\r\n",
         {{"PrivateFileList.count", "0"}, {"backupsPresent", "1"}},
         {std::string("File Copy: |") + kValueTooLong}},
        {"registry trees naming a whole root are refused",
         "RegDB Tree: \r\nRegDB Root: 1\r\nRegDB Tree: \\Software\r\nRegDB Tree: Software\\KorvelTest\r\n",
         {{"RegTreeList.count", "1"}, {"RegTreeList[0].key", "Software\\KorvelTest"}},
         {std::string("RegDB Tree: |") + kWholeRoot, std::string("RegDB Tree: |") + kWholeRoot}},
    };
    // Notes reach leftOutNotes only while the callback is set. It is cleared at the end, so later
    // tests read without it.
    leftOutRecordNote = NoteLeftOut;
    for (const Case &c : cases) {
        // Each case makes the file and the present INI value again, because a record that names a
        // missing file or entry is left out for that other reason instead.
        MakeEntry(dll);
        WritePrivateProfileStringA("S", "K", "present", ini.c_str());
        leftOutNotes.clear();
        // "Create Service: After" follows every case's records: a refused record must not swallow
        // the record after it.
        std::string dump = Read(kLog, "***  A\r\nTitle: A\r\n" + c.records + "Create Service: After\r\n");
        for (const Check &check : c.checks)
            EXPECT_EQ(Field(dump, check.field), check.value) << c.context << ": " << check.field;
        EXPECT_EQ(Field(dump, "ServiceList[0].name"), "After") << c.context << ": the log is read on";
        EXPECT_EQ(Lines(leftOutNotes), Lines(c.leftOut)) << c.context;
    }
    leftOutRecordNote = nullptr;
}

// A record the reader cannot read as its author meant is left out with its reason: never turned
// into a deletion (a changed value taken for created, a root or type read as 0) nor attached to
// another record.
TEST_F(ReaderTest, RecordsNotReadAsMeantAreLeftOut) {
    // dll is copied in the head of every log, which is why each case expects at least one
    // PrivateFileList record. other is copied only in the self-registration case, which expects
    // two.
    const std::string dll = "C:\\KULOG\\APP\\A.DLL";
    const std::string other = "C:\\KULOG\\APP\\B.DLL";
    const std::string ini = "C:\\KULOG\\APP\\APP.INI";
    // Builds a changed or created value under Software\KorvelTest: key, new value, name, an
    // optional type line, root 1, then any old-value lines.
    auto changedNamed = [](const std::string &name, const std::string &type, const std::string &olds) {
        return "RegDB Key: Software\\KorvelTest\r\nRegDB Val: new\r\nRegDB Name: " + name + "\r\n" + type +
               "RegDB Root: 1\r\n" + olds;
    };
    auto changed = [&changedNamed](const std::string &type, const std::string &olds) { return changedNamed("V", type, olds); };
    // Type 3 records with one old value. A second record in one case needs another name, such as
    // W, or it would join the first as a repeat.
    auto dword = [&changedNamed](const std::string &old, const char *name = "V") {
        return changedNamed(name, "RegDB Type: 3\r\n", "RegDB Old: " + old + "\r\n");
    };
    auto binary = [&changedNamed](const std::string &old, const char *name = "V") {
        return changedNamed(name, "RegDB Type: 4\r\n", "RegDB Old: " + old + "\r\n");
    };
    // A created value: no old-value line follows its root.
    auto created = [](const std::string &name) {
        return "RegDB Key: Software\\KorvelTest\r\nRegDB Val: new\r\nRegDB Name: " + name + "\r\nRegDB Root: 1\r\n";
    };
    auto left = [](const char *keyword, const char *reason) { return std::string(keyword) + "|" + reason; };
    // Worked cases: the DWORDs "two", "0x2", 4294967296 (one past the largest 32-bit number) and
    // an empty value are each refused, while 4294967295 and "-5 " are kept as two edits. Binary
    // "0a,1b,FF" is kept, and "ABC" and "0a zz" are refused.
    struct Case {
        const char *context;
        std::string records;
        const char *edits, *keys, *files;  // RegEditList, RegKeyList and PrivateFileList counts
        std::vector<std::string> leftOut;
        // Expected recordLeftUndone. Only the upgrade with lines ended by LF alone, whose lines
        // read as one joined line, sets it.
        int undone = 0;
    } cases[] = {
        {"an old value line with blanks before its keyword", changed("", " RegDB Old: 0\r\n"), "0", "0", "1",
         {left("RegDB Key: ", kIndentedFollowUp)}},
        {"an INI old value with blanks before its keyword",
         "INI File: " + ini + "\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: new\r\n INI Old: C:\\OTHER\\CLOCK.EXE\r\n", "0",
         "0", "1", {left("INI File: ", kIndentedFollowUp)}},
        {"a tree's root with blanks before its keyword", "RegDB Tree: Software\\KorvelTest\r\n\tRegDB Root: 1\r\n", "0",
         "0", "1", {left("RegDB Tree: ", kIndentedFollowUp)}},
        {"a created value, for comparison: kept", changed("", ""), "0", "1", "1", {}},
        {"a root written as a name", "RegDB Key: K\r\nRegDB Val: v\r\nRegDB Root: HKCU\r\nRegDB Old: x\r\n", "0", "0",
         "1", {left("RegDB Key: ", kCodeNotNumber)}},
        {"a type written as a name", changed("RegDB Type: REG_DWORD\r\n", "RegDB Old: 2\r\n"), "0", "0", "1",
         {left("RegDB Key: ", kCodeNotNumber)}},
        {"a type code outside the table", changed("RegDB Type: 7\r\n", "RegDB Old: 2\r\n"), "0", "0", "1",
         {left("RegDB Key: ", kUnknownType)}},
        {"a root code outside the table", "RegDB Tree: Software\\KorvelTest\r\nRegDB Root: 9\r\n", "0", "0", "1",
         {left("RegDB Tree: ", kUnknownRoot)}},
        {"DWORDs that are no numbers of 32 bits", dword("two") + dword("0x2") + dword("4294967296") + dword(""),
         "0", "0", "1",
         {left("RegDB Key: ", kNotDword), left("RegDB Key: ", kNotDword), left("RegDB Key: ", kNotDword),
          left("RegDB Key: ", kNotDword)}},
        {"DWORDs at the ends of their range", dword("4294967295") + dword("-5 ", "W"), "2", "0", "1", {}},
        {"binary data", binary("0a,1b,FF") + binary("ABC", "W") + binary("0a zz", "X"), "1", "0", "1",
         {left("RegDB Key: ", kNotBinary), left("RegDB Key: ", kNotBinary)}},
        {"a backup that names another file", "File Copy: " + dll + "\r\nBackup Copy: C:\\KULOG\\BAK\\ZDRAW.EXE\r\n", "0",
         "0", "1", {left("File Copy: ", kBackupOfAnother)}},
        {"a backup with another extension or another name", "File Copy: " + dll + "\r\nBackup Copy: C:\\KULOG\\BAK\\A.BAK\r\n",
         "0", "0", "1", {}},
        {"self-registration before its file", "Self-Register: " + other + "\r\nFile Copy: " + other + "\r\n", "0", "0", "2",
         {left("Self-Register: ", kSelfRegisterWithoutFile)}},
        // A value one section records with its old value was there before: it is never deleted.
        {"changed, then logged as created", changed("", "RegDB Old: C:\\WINDOWS\r\n") + "***  B\r\nTitle: B\r\n" +
         created("V"), "1", "0", "1", {}},
        {"created, then changed", created("V") + "***  B\r\nTitle: B\r\n" + changed("", "RegDB Old: mine\r\n") +
         created("Other"), "1", "1", "1", {}},
        {"an upgrade with lines ended by LF alone",
         "***  B\nTitle: B\nFile Copy: " + dll + "\nRegDB Key: Software\\KorvelTest\n", "0", "0", "1",
         {left("", kJoinedLines)}, 1},
    };
    leftOutRecordNote = NoteLeftOut;
    for (const Case &c : cases) {
        MakeEntry(dll);
        MakeEntry(other);
        WritePrivateProfileStringA("S", "K", "present", ini.c_str());
        leftOutNotes.clear();
        // Only one case sets recordLeftUndone, so it is reset before each read.
        runState.recordLeftUndone = 0;
        std::string dump = Read(kLog, "***  A\r\nTitle: A\r\nFile Copy: " + dll + "\r\n" + c.records +
                                          "\r\nCreate Service: After\r\n");
        EXPECT_EQ(Field(dump, "result"), "0") << c.context;
        EXPECT_EQ(Field(dump, "RegEditList.count"), c.edits) << c.context;
        EXPECT_EQ(Field(dump, "RegKeyList.count"), c.keys) << c.context;
        EXPECT_EQ(Field(dump, "PrivateFileList.count"), c.files) << c.context;
        EXPECT_EQ(Field(dump, "ServiceList[0].name"), "After") << c.context << ": the log is read on";
        EXPECT_EQ(Lines(leftOutNotes), Lines(c.leftOut)) << c.context;
        EXPECT_EQ(runState.recordLeftUndone, c.undone) << c.context;
    }
    leftOutRecordNote = nullptr;
}

// Every record the reader does not keep is noted with the offset of its first line and the reason,
// so that a tool can say what the uninstall will pass over.
TEST_F(ReaderTest, EveryDroppedRecordIsNotedWithOffsetAndReason) {
    const std::string dll = "C:\\KULOG\\APP\\A.DLL";
    const std::string ini = "C:\\KULOG\\APP\\APP.INI";
    struct Case {
        const char *context;
        std::string record;
        std::string leftOut;  // keyword|reason; empty when the record is kept
    } cases[] = {
        {"a file that does not exist", "File Copy: C:\\KULOG\\APP\\GONE.DLL\r\n",
         std::string("File Copy: |") + kFileGone},
        {"a path with a trailing blank: Windows drops the blank, the file is found", "File Copy: " + dll + " \r\n", ""},
        {"an overwrite without backup, not counted", "File Overwrite: " + dll + "\r\n",
         std::string("File Overwrite: |") + kOverwriteNotCounted},
        {"File Edit without a backup", "File Edit: " + dll + "\r\n", std::string("File Edit: |") + kEditWithoutBackup},
        {"INI New without INI File", "INI New: \r\n", "INI New: |the INI File line is missing"},
        {"a created INI file that is gone", "INI New: \r\nINI File: C:\\KULOG\\GONE.INI\r\n",
         std::string("INI New: |") + kFileGone},
        {"INI File without INI Sect", "INI File: " + ini + "\r\n", "INI File: |the INI Sect line is missing"},
        {"INI Sect without INI Item", "INI File: " + ini + "\r\nINI Sect: S\r\n",
         "INI File: |the INI Item line is missing"},
        {"INI Item without INI Val", "INI File: " + ini + "\r\nINI Sect: S\r\nINI Item: K\r\n",
         "INI File: |the INI Val line is missing"},
        {"an INI entry not on disk", "INI File: " + ini + "\r\nINI Sect: S\r\nINI Item: Gone\r\nINI Val: v\r\n",
         std::string("INI File: |") + kEntryWithoutValue},
        {"RegDB Key without RegDB Val", "RegDB Key: Software\\K\r\n", "RegDB Key: |the RegDB Val line is missing"},
        {"Icon Group without Icon Name", "Icon Group: G\r\n", "Icon Group: |the Icon Name line is missing"},
        {"Icon Name without Icon Cmd", "Icon Group: G\r\nIcon Name: N\r\n", "Icon Group: |the Icon Cmd line is missing"},
        {"a relative Made Dir", "Made Dir: APP\\SUB\r\n", std::string("Made Dir: |") + kNotAbsoluteFolder},
        {"a bare drive as File Tree", "File Tree: C:\r\n", std::string("File Tree: |") + kNotAbsoluteFolder},
        {"a whole record kept: no note", "File Copy: " + dll + "\r\n", ""},
    };
    // Every expected note carries offset 18, the length of head ("***  A\r\n" 8 bytes and "Title:
    // A\r\n" 10), since each case's record begins right after it.
    const std::string head = "***  A\r\nTitle: A\r\n";
    leftOutRecordNote = NoteLeftOutWithOffset;
    for (const Case &c : cases) {
        MakeEntry(dll);
        WritePrivateProfileStringA("S", "K", "present", ini.c_str());
        leftOutNotes.clear();
        Read(kLog, head + c.record + "Create Service: After\r\n");
        // A kept record expects no note at all, not even an empty line.
        std::string expected = c.leftOut.empty() ? "" : c.leftOut + "|" + std::to_string(head.size()) + "\n";
        EXPECT_EQ(Lines(leftOutNotes), expected) << c.context;
    }
    leftOutRecordNote = nullptr;
}

// The lines the reader passes over are noted with their offsets: a follow-up line out of its
// record's order and an unknown line, never a section, header or record line.
TEST_F(ReaderTest, PassedOverLinesAreNoted) {
    // passed is static so that the lambda can reach it without a capture.
    static std::vector<std::string> passed;
    passed.clear();
    passedOverLineNote = [](int32_t offset, const char *line) { passed.push_back(std::to_string(offset) + "|" + line); };
    const std::string head = "***  A\r\nTitle: A\r\n";
    // Root comes before Type here, not in the order the changed records of the other tests use, so
    // the Type and Old lines that follow are passed over.
    const std::string key = "RegDB Key: K\r\nRegDB Val: v\r\nRegDB Root: 2\r\n";
    const std::string type = "RegDB Type: 1\r\n";
    const std::string old = "RegDB Old: x\r\n";
    Read(kLog, head + key + type + old + "Product: P\r\n***  B\r\nsomething else\r\n");
    passedOverLineNote = nullptr;
    // head is 18 bytes and key is 43 (14 + 14 + 15), so the Type line is at 61 and the Old line at
    // 61 + 15 = 76. After Old, "Product: P\r\n" (12) and "***  B\r\n" (8) put the unknown line at
    // 90 + 20 = 110.
    size_t typeAt = head.size() + key.size();
    size_t lineAt = typeAt + type.size() + old.size() + std::string("Product: P\r\n***  B\r\n").size();
    std::vector<std::string> expected = {std::to_string(typeAt) + "|RegDB Type: 1",
                                         std::to_string(typeAt + type.size()) + "|RegDB Old: x",
                                         std::to_string(lineAt) + "|something else"};
    EXPECT_EQ(Lines(passed), Lines(expected));
    // Without the passed-over Type and Old lines the record has no old value, so it reads as a
    // created key.
    EXPECT_EQ(Field(Read(kLog, head + key + type + old), "RegKeyList.count"), "1") << "the slip makes a created key";
}

// GONE.DLL does not exist, so its record is dropped, yet its backup line still sets
// backupsPresent.
TEST_F(ReaderTest, BackupOfADroppedFileStillOffersRollback) {
    std::string dump = Read(kLog, "***  A\r\nTitle: A\r\nFile Copy: C:\\KULOG\\APP\\GONE.DLL\r\n"
                                  "Backup Copy: C:\\KULOG\\BAK\\GONE.DLL\r\n");
    EXPECT_EQ(Field(dump, "backupsPresent"), "1");
    EXPECT_EQ(Field(dump, "PrivateFileList.count"), "0");
}

#ifndef _WIN32
// What the host layer lets a test arrange: a refused service manager and removable drives.
TEST_F(ReaderTest, MissingAdministratorRightsEndTheRead) {
    // One more User Rights line is appended at the read, so the log checks rights twice. The case
    // table expects at most one opening of the service manager.
    const std::string log = "***  A\r\nTitle: A\r\nCreate Service: Before\r\nUser Rights: Admin\r\n"
                            "Create Service: After\r\n";
    // NT with the manager refused: one open, result 1, and only the service before the rights line
    // kept. NT allowed: one open and both services. Another platform: no open at all, and both
    // services.
    struct Case {
        int32_t platform;
        bool denied;
        int opens;
        int result;
        int services;
    } cases[] = {
        {PLATFORM_NT, true, 1, 1, 1},
        {PLATFORM_NT, false, 1, 0, 2},
        {PLATFORM_OTHER, true, 0, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "platform " << c.platform << " denied " << c.denied);
        runState.platform = c.platform;
        HostDenyServiceManager(c.denied);
        // The count of opens runs across cases, so each case measures from the value before its
        // read.
        int opens = HostServiceManagerOpens();
        Shown shown;
        int result;
        std::string dump = Read(kLog, log + "User Rights: Admin\r\n", &shown, &result);
        // The denial is lifted right after the read so that it does not outlast the case.
        HostDenyServiceManager(false);
        EXPECT_EQ(HostServiceManagerOpens() - opens, c.opens) << "checked once at most";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Field(dump, "ServiceList.count"), std::to_string(c.services)) << "what came before stays";
        EXPECT_EQ(shown.boxes, c.result);
        // The message text and caption are checked only in the case that is refused.
        if (c.result) {
            EXPECT_EQ(shown.text, "This software was installed under an account with administrator rights. You should "
                                  "log onto an account with administrator rights to uninstall this software.");
            EXPECT_EQ(shown.caption, "Uninstall");
        }
    }
}

// The same log is read with A: and B: as removable drives and then as fixed drives. On removable
// drives every file, edited-file and INI-file record is dropped, while backupsPresent is 1 either
// way.
TEST_F(ReaderTest, RecordsOnRemovableDrivesAreDropped) {
    const std::string log = "***  A\r\nTitle: A\r\nFile Copy: A:\\SETUP.DLL\r\nBackup Copy: C:\\KULOG\\BAK\\S.DLL\r\n"
                            "File Edit: b:\\EDIT.TXT\r\nBackup Copy: C:\\KULOG\\BAK\\E.TXT\r\n"
                            "INI New: \r\nINI File: A:\\NEW.INI\r\n"
                            "INI File: B:\\OLD.INI\r\nCreate Service: ConsumedWithTheEntry\r\nCreate Service: Kept\r\n";
    struct Case {
        UINT type;
        const char *files;
    } cases[] = {{DRIVE_REMOVABLE, "0"}, {DRIVE_FIXED, "1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        HostSetDriveType('A', c.type);
        HostSetDriveType('B', c.type);
        // Drives A: and B: exist as folders of the root.
        std::filesystem::create_directories(TestRoot() + "/A");
        std::filesystem::create_directories(TestRoot() + "/B");
        // Each named file and INI value exists, so that only the drive type decides the counts.
        WriteFile("A:\\SETUP.DLL", "x");
        WriteFile("B:\\EDIT.TXT", "x");
        WriteFile("A:\\NEW.INI", "x");
        WritePrivateProfileStringA("S", "K", "v", "B:\\OLD.INI");
        std::string dump = Read(kLog, log);
        EXPECT_EQ(Field(dump, "PrivateFileList.count"), c.files);
        EXPECT_EQ(Field(dump, "EditedFileList.count"), c.files);
        EXPECT_EQ(Field(dump, "IniFileList.count"), c.files);
        EXPECT_EQ(Field(dump, "backupsPresent"), "1");
        // On a removable drive the changed entry takes the line after it along.
        EXPECT_EQ(Field(dump, "ServiceList[0].name"), c.type == DRIVE_REMOVABLE ? "Kept" : "ConsumedWithTheEntry");
    }
    // A: and B: go back to being no drive, and their folders are removed, so later tests find no
    // such drives.
    HostSetDriveType('A', DRIVE_NO_ROOT_DIR);
    HostSetDriveType('B', DRIVE_NO_ROOT_DIR);
    std::filesystem::remove_all(TestRoot() + "/A");
    std::filesystem::remove_all(TestRoot() + "/B");
}
#endif

namespace {
// The records left out, as "keyword|reason@offset" lines.
std::vector<std::string> leftOutAt;
// "keyword|reason@offset", checked against where the record's text lies in the log.
void NoteLeftOutAt(const LeftOutRecord &record) {
    leftOutAt.push_back(std::string(record.keyword) + "|" + record.reason + "@" + std::to_string(record.offset));
}

// Makes a folder current for the scope; the one before comes back at its end.
struct CurrentFolder {
    // GetCurrentDirectoryA returns 0 on failure and the size it needs when saved, MAX_PATH bytes,
    // is too small. In either case the folder restored at the end is C:\.
    char saved[MAX_PATH];
    explicit CurrentFolder(const char *folder) {
        DWORD n = GetCurrentDirectoryA(sizeof saved, saved);
        if (n == 0 || n >= sizeof saved) CopyText(saved, "C:\\");
        EXPECT_TRUE(SetCurrentDirectoryA(folder)) << folder;
    }
    // Restoring in the destructor brings the folder back on every way out of the scope, an
    // ASSERT's early return included.
    ~CurrentFolder() { SetCurrentDirectoryA(saved); }
};
}  // namespace

// A path that is not absolute names a place under whatever folder is current, and the uninstall
// makes the drive's root current: such records are left out, never taken. Here the folder holding
// them is current, so each names an existing file that a reader taking it would list.
TEST_F(ReaderTest, RecordsWithRelativePathsAreLeftOut) {
    // The entries exist under C:\KULOG, the folder made current below, so each relative path in
    // the cases resolves to something real.
    for (const char *entry : {"C:\\KULOG\\APP\\A.DLL", "C:\\KULOG\\APP\\E.TXT", "C:\\KULOG\\BAK\\E.TXT",
                              "C:\\KULOG\\BAK\\A.DLL", "C:\\KULOG\\REL\\"})
        MakeEntry(entry);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "present", "C:\\KULOG\\APP\\APP.INI"));
    // The reason given for files and INI files; folder records give kNotAbsoluteFolder instead.
    const std::string notAbsolute = std::string("|") + kNotAbsolute;
    struct Case {
        const char *context;
        std::string records;
        const char *countField;
        const char *count;
        std::vector<std::string> leftOut;  // keyword|reason
    } cases[] = {
        {"installed file", "File Copy: APP\\A.DLL\r\n", "PrivateFileList.count", "0", {"File Copy: " + notAbsolute}},
        {"from the drive's root", "Shell Link: \\KULOG\\APP\\A.DLL\r\n", "PrivateFileList.count", "0",
         {"Shell Link: " + notAbsolute}},
        {"on the drive's current folder", "File Overwrite: C:APP\\A.DLL\r\nBackup Copy: C:\\KULOG\\BAK\\A.DLL\r\n",
         "PrivateFileList.count", "0", {"File Overwrite: " + notAbsolute}},
        {"relative backup", "File Copy: C:\\KULOG\\APP\\A.DLL\r\nBackup Copy: BAK\\A.DLL\r\n",
         "PrivateFileList.count", "0", {"File Copy: " + notAbsolute}},
        {"edited file", "File Edit: APP\\E.TXT\r\nBackup Copy: C:\\KULOG\\BAK\\E.TXT\r\n", "EditedFileList.count", "0",
         {"File Edit: " + notAbsolute}},
        {"created folder", "Made Dir: REL\r\n", "DirectoryList.count", "1", {std::string("Made Dir: |") + kNotAbsoluteFolder}},
        {"tree", "File Tree: REL\\*.*\r\n", "DirectoryList.count", "1", {std::string("File Tree: |") + kNotAbsoluteFolder}},
        {"created INI file", "INI New: x\r\nINI File: APP\\APP.INI\r\nINI Sect: S\r\n", "IniFileList.count", "0",
         {"INI New: " + notAbsolute}},
        {"changed INI entry", "INI File: APP\\APP.INI\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: new\r\nINI Old: old\r\n",
         "IniEditList.count", "0", {"INI File: " + notAbsolute}},
        {"absolute paths are taken", "File Copy: C:\\KULOG\\APP\\A.DLL\r\nBackup Copy: C:\\KULOG\\BAK\\A.DLL\r\n",
         "PrivateFileList.count", "1", {}},
    };
    // The folder stays current for the rest of the test, the last read included.
    CurrentFolder current("C:\\KULOG");
    leftOutRecordNote = NoteLeftOut;
    for (const Case &c : cases) {
        leftOutNotes.clear();
        std::string dump = Read(kLog, "***  A\r\nTitle: A\r\n" + c.records + "Create Service: After\r\n");
        // A DirectoryList.count of 1 is the log's own folder alone.
        EXPECT_EQ(Field(dump, c.countField), c.count) << c.context;
        EXPECT_EQ(Field(dump, "ServiceList[0].name"), "After") << c.context << ": the log is read on";
        EXPECT_EQ(Lines(leftOutNotes), Lines(c.leftOut)) << c.context;
        EXPECT_EQ(runState.recordLeftUndone, 0) << c.context << ": a refused record is no reason to keep the log";
    }
    leftOutRecordNote = nullptr;

    // A log named by a relative path offers no relative folder of its own for removal.
    std::string dump = Read("APP\\INSTALL.LOG", "***  A\r\nTitle: A\r\n");
    EXPECT_EQ(Field(dump, "DirectoryList.count"), "0") << Field(dump, "DirectoryList[0].path");
}

// A line that begins with a NUL byte ends the reading, and a record that finds its list full is not
// taken: what the reader did not take stays undone, so the log must stay (recordLeftUndone) and
// the records left out say where.
TEST_F(ReaderTest, ALogReadInPartIsKept) {
    const std::string head = "***  A\r\nTitle: A\r\n";
    std::string full;
    // full fills the service list exactly, with S0 through S4095, so that the list is full before
    // the case's own records.
    for (int i = 0; i < ITEM_CAPACITY; i++) full += "Create Service: S" + std::to_string(i) + "\r\n";
    // A one-byte string holding a NUL; a "\0" literal would give an empty std::string.
    const std::string nul(1, '\0');
    struct Case {
        const char *context;
        std::string records;
        const char *services;  // ServiceList.count
        int undone;
        // keyword|reason of each record left out, with the text whose offset in the log is the record's
        std::vector<std::pair<std::string, std::string>> leftOut;
    } cases[] = {
        {"a NUL line between records", "Create Service: A\r\n" + nul + "junk\r\nCreate Service: B\r\n", "1", 1,
         {{std::string("|") + kReadStopped, nul}}},
        {"a NUL line where a follow-up may stand", "Icon Group: G\r\n" + nul + "\r\nCreate Service: B\r\n", "0", 1,
         {{"Icon Group: |the Icon Name line is missing", "Icon Group: G"}, {std::string("|") + kReadStopped, nul}}},
        // A repeat of a stored record still fits a full list; a new one does not.
        {"a record beyond a full list", full + "Create Service: S0\r\nCreate Service: Extra\r\n", "4096", 1,
         {{std::string("Create Service: |") + kListFull, "Create Service: Extra"}}},
        {"read to its end", "Create Service: A\r\nCreate Service: B\r\n", "2", 0, {}},
    };
    leftOutRecordNote = NoteLeftOutAt;
    for (const Case &c : cases) {
        leftOutAt.clear();
        // Reset before each read, because only some cases set it.
        runState.recordLeftUndone = 0;
        std::string log = head + c.records;
        std::string dump = Read(kLog, log);
        EXPECT_EQ(Field(dump, "ServiceList.count"), c.services) << c.context;
        EXPECT_EQ(runState.recordLeftUndone, c.undone) << c.context;
        std::vector<std::string> expected;
        // log.find gives the first place a text appears. Each text occurs once in its log, and for
        // the NUL that is the first NUL byte, the start of its line.
        for (const auto &[note, at] : c.leftOut) expected.push_back(note + "@" + std::to_string(log.find(at)));
        EXPECT_EQ(Lines(leftOutAt), Lines(expected)) << c.context;
    }
    leftOutRecordNote = nullptr;
}

// A created folder or tree written with a wildcard names no single folder: the record is left out
// with its reason, whatever folders the pattern would match, and the product's own folder is kept.
TEST_F(ReaderTest, FoldersWrittenWithAWildcardAreLeftOut) {
    // APPLE exists, so AP* and APPL? match a real folder and are still refused.
    MakeEntry("C:\\KULOG\\APPLE\\");
    leftOutRecordNote = NoteLeftOut;
    leftOutNotes.clear();
    std::string dump = Read(kLog, "***  A\r\nTitle: A\r\n"
                                  "Made Dir: C:\\KULOG\\AP*\r\n"
                                  "Made Dir: C:\\KULOG\\APPL?\r\n"
                                  "Made Dir: C:\\*\r\n"
                                  "File Tree: C:\\KULOG\\A*\\INNER\\*.*\r\n"
                                  "File Tree: C:\\KULOG\\*\r\n"
                                  "Made Dir: C:\\KUWILD\\OWN\r\n");
    leftOutRecordNote = nullptr;
    // The log's own folder and C:\KUWILD\OWN are the only two.
    EXPECT_EQ(Field(dump, "DirectoryList.count"), "2");
    EXPECT_EQ(Field(dump, "DirectoryList[1].path"), "C:\\KUWILD\\OWN\\");
    std::vector<std::string> expected;
    for (const char *record : {"Made Dir: |", "Made Dir: |", "Made Dir: |", "File Tree: |", "File Tree: |"})
        expected.push_back(std::string(record) + kWildcardFolder);
    EXPECT_EQ(Lines(leftOutNotes), Lines(expected));
}

// A log that names a place all programs share, in any spelling, has that record left out with its
// reason, while the product's own folder and key below it are still taken; a system file named
// through "..", "/" or a doubled backslash is still a system file.
TEST_F(ReaderTest, SharedPlacesAreLeftOutAndSystemFilesKnownInEverySpelling) {
    // More than three characters rules out a bare drive root such as "C:\".
    std::string programFiles = ProgramFilesFolder();
    ASSERT_GT(programFiles.size(), 3u) << "no ProgramFilesDir";
    std::string system = SystemDirectory();
    // A file placed in the system directory and named four ways below. It is deleted right after
    // the read.
    std::string dll = system + "\\kutest-guard.dll";
    MakeEntry(dll);
    std::string slashed = dll;
    for (char &c : slashed)
        if (c == '\\') c = '/';
    // Climbing two folders from C:\KULOG\APP reaches the drive's root, and the system directory
    // without its drive follows. A system directory of C:\WINDOWS\SYSTEM32 gives
    // C:\KULOG\APP\..\..\WINDOWS\SYSTEM32\kutest-guard.dll.
    std::string dotted = "C:\\KULOG\\APP\\..\\.." + system.substr(2) + "\\kutest-guard.dll";
    std::string doubled = system + "\\\\kutest-guard.dll";
    leftOutRecordNote = NoteLeftOut;
    leftOutNotes.clear();
    std::string dump = Read(kLog, "***  A\r\nTitle: A\r\n"
                                  "File Tree: " + programFiles + "\\*.*\r\n"
                                  "Made Dir: " + programFiles + "\\KuGizmo\r\n"
                                  "File Tree: " + programFiles + "\\KuGizmo\\*.*\r\n"
                                  "Made Dir: \\\\.\\C:\\KULOG\\DEV\r\n"
                                  "File Tree: C:\\KULOG\\..\r\n"
                                  "File Copy: " + slashed + "\r\n"
                                  "File Copy: " + dotted + "\r\n"
                                  "File Copy: " + doubled + "\r\n"
                                  "File Copy: \\\\.\\" + dll + "\r\n"
                                  "RegDB Tree: Software\r\nRegDB Root: 1\r\n"
                                  "RegDB Tree: Software\\Microsoft\\Windows\\CurrentVersion\\Run\r\nRegDB Root: 2\r\n"
                                  "RegDB Tree: Software\\KuGizmo\r\nRegDB Root: 1\r\n");
    leftOutRecordNote = nullptr;
    DeleteFileA(dll.c_str());
    EXPECT_EQ(Field(dump, "DirectoryList.count"), "2");
    EXPECT_EQ(Field(dump, "DirectoryList[1].path"), programFiles + "\\KuGizmo\\");
    EXPECT_EQ(Field(dump, "DirectoryList[1].treeIndex"), "1") << "the product's own tree is taken";
    EXPECT_EQ(Field(dump, "PrivateFileList.count"), "0") << "a system file spelled otherwise is no private file";
    EXPECT_EQ(Field(dump, "SystemFileList.count"), "3");
    EXPECT_EQ(Field(dump, "RegTreeList.count"), "1");
    EXPECT_EQ(Field(dump, "RegTreeList[0].key"), "Software\\KuGizmo");
    std::vector<std::string> expected = {
        std::string("File Tree: |") + kSharedPlace,     std::string("Made Dir: |") + kDeviceNamespace,
        std::string("File Tree: |") + kSharedPlace,     std::string("File Copy: |") + kDeviceNamespace,
        std::string("RegDB Tree: |") + kSharedKey,      std::string("RegDB Tree: |") + kSharedKey,
    };
    EXPECT_EQ(Lines(leftOutNotes), Lines(expected));
}
