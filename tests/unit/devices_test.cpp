// SYSTEM.INI rewriting: which device lines are commented out, and that the copy is faithful byte
// for byte or refused. Runs natively (host files) and under Wine (real files).
#include <gtest/gtest.h>

#include <string>

#include "base/platform.h"
#include "engine/devices.h"
#include "test_folder.h"

using namespace std::string_literals;

namespace {
// The two spellings of the device that RewriteDeviceLines is asked to match. The expected outputs
// below show that case is ignored: "vxdname.386" and "C:\Windows\System\vxdname.386" are both
// commented out.
constexpr char kRelative[] = "VXDNAME.386";
constexpr char kFull[] = "C:\\WINDOWS\\SYSTEM\\VXDNAME.386";

// Reads the whole file back in 512-byte blocks through the same _lopen/_lread calls the engine
// uses. It returns "<missing>" when the file cannot be opened, so a target that was never created
// does not compare equal to an empty one.
std::string ReadBack(const std::string &path) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return "<missing>";
    std::string bytes;
    char block[512];
    for (;;) {
        UINT n = _lread(file, block, sizeof block);
        // _lread returns 0 at the end of the file and HFILE_ERROR, cast to UINT, when a read
        // fails. Either one stops the loop, so after a failed read the bytes read so far are
        // returned.
        if (n == 0 || n == static_cast<UINT>(HFILE_ERROR)) break;
        bytes.append(block, n);
    }
    _lclose(file);
    return bytes;
}

// Turns a result into text for the failure messages. "?" covers any value outside the three
// enumerators.
const char *Name(DeviceRewrite result) {
    switch (result) {
    case DEVICE_REWRITE_UNCHANGED: return "unchanged";
    case DEVICE_REWRITE_CHANGED: return "changed";
    case DEVICE_REWRITE_FAILED: return "failed";
    }
    return "?";
}

// Rewrites input from one file of folder into another; the target's bytes go to *output.
DeviceRewrite Rewrite(const TestFolder &folder, const std::string &input, std::string *output) {
    // EXPECT is used here rather than ASSERT because gtest's ASSERT macros only compile in
    // functions that return void, and this one returns the rewrite result.
    EXPECT_TRUE(folder.Write("SYSTEM.INI", input));
    HFILE source = _lopen(folder.Path("SYSTEM.INI").c_str(), OF_READ);
    // _lcreat with attribute 0 creates SCRATCH.TMP as a normal file, or truncates it if it exists,
    // so each rewrite writes into an empty target.
    HFILE target = _lcreat(folder.Path("SCRATCH.TMP").c_str(), 0);
    EXPECT_NE(source, HFILE_ERROR);
    EXPECT_NE(target, HFILE_ERROR);
    DeviceRewrite result = RewriteDeviceLines(source, target, kRelative, kFull);
    // Both handles are closed before ReadBack, so the target is reopened only after
    // RewriteDeviceLines has finished with it.
    _lclose(source);
    _lclose(target);
    *output = ReadBack(folder.Path("SCRATCH.TMP"));
    return result;
}
}  // namespace

// A path inside the system directory loses that prefix but keeps its own letters, e.g.
// "c:\windows\system\vxdname.386" gives "vxdname.386". A subdirectory keeps its part. A directory
// that only shares the beginning (SYSTEM32 against SYSTEM\) is returned whole, and so is any path
// when the system directory is empty.
TEST(DeviceLines, RelativeName) {
    struct Case {
        const char *context;
        const char *path;
        const char *systemDirectory;
        const char *expected;
    } cases[] = {
        {"in the system directory", "C:\\WINDOWS\\SYSTEM\\VXDNAME.386", "C:\\WINDOWS\\SYSTEM\\", "VXDNAME.386"},
        {"letter case differs", "c:\\windows\\system\\vxdname.386", "C:\\WINDOWS\\SYSTEM\\", "vxdname.386"},
        {"in a subdirectory", "C:\\WINDOWS\\SYSTEM\\VMM\\X.386", "C:\\WINDOWS\\SYSTEM\\", "VMM\\X.386"},
        {"elsewhere", "C:\\APP\\VXDNAME.386", "C:\\WINDOWS\\SYSTEM\\", "C:\\APP\\VXDNAME.386"},
        {"a directory with the same beginning", "C:\\WINDOWS\\SYSTEM32\\X.386", "C:\\WINDOWS\\SYSTEM\\",
         "C:\\WINDOWS\\SYSTEM32\\X.386"},
        {"no system directory", "C:\\APP\\X.386", "", "C:\\APP\\X.386"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RelativeDeviceName(c.path, c.systemDirectory), c.expected) << c.context;
}

// Only a line reading exactly device=<name> inside [386Enh] is commented out. The name must be one
// of the two spellings, there may be no blanks around '=' and no trailing blank, and leading
// blanks stay after the ';'. Each further [386Enh] header toggles the section shut and open. The
// failing cases are inputs whose bytes a CR LF line copy could not reproduce.
TEST(DeviceLines, WhichLinesAreCommentedOut) {
    struct Case {
        const char *context;
        std::string input;
        DeviceRewrite result;
        // After a failure, the target's bytes are left unchecked.
        std::string output;  // the target's bytes when the result is not a failure
    } cases[] = {
        {"relative and full names in [386Enh]",
         "[boot]\r\nshell=x\r\n[386Enh]\r\ndevice=VXDNAME.386\r\nDEVICE=C:\\Windows\\System\\vxdname.386\r\n",
         DEVICE_REWRITE_CHANGED,
         "[boot]\r\nshell=x\r\n[386Enh]\r\n;device=VXDNAME.386\r\n;DEVICE=C:\\Windows\\System\\vxdname.386\r\n"},
        {"the same line in another section stays",
         "[boot]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\ndevice=other.386\r\n", DEVICE_REWRITE_UNCHANGED,
         "[boot]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\ndevice=other.386\r\n"},
        {"a wildcard device, blanks around '=' and a trailing blank stay",
         "[386Enh]\r\ndevice=*vxdname\r\ndevice = VXDNAME.386\r\ndevice=VXDNAME.386 \r\n", DEVICE_REWRITE_UNCHANGED,
         "[386Enh]\r\ndevice=*vxdname\r\ndevice = VXDNAME.386\r\ndevice=VXDNAME.386 \r\n"},
        {"an indented line keeps its blanks after the ';'", "[386Enh]\r\n  device=VXDNAME.386\r\n\tdevice=vxdname.386\r\n",
         DEVICE_REWRITE_CHANGED, "[386Enh]\r\n;  device=VXDNAME.386\r\n;\tdevice=vxdname.386\r\n"},
        {"indented header in other letter case", "  [386enh]\r\ndevice=VXDNAME.386\r\n", DEVICE_REWRITE_CHANGED,
         "  [386enh]\r\n;device=VXDNAME.386\r\n"},
        {"a header with a comment after it opens the section", "[386Enh] ; devices\r\ndevice=VXDNAME.386\r\n",
         DEVICE_REWRITE_CHANGED, "[386Enh] ; devices\r\n;device=VXDNAME.386\r\n"},
        {"a second [386Enh] header ends the section",
         "[386Enh]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n", DEVICE_REWRITE_CHANGED,
         "[386Enh]\r\n;device=VXDNAME.386\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n"},
        {"a third header opens it again",
         "[386Enh]\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n", DEVICE_REWRITE_CHANGED,
         "[386Enh]\r\n[386Enh]\r\ndevice=VXDNAME.386\r\n[386Enh]\r\n;device=VXDNAME.386\r\n"},
        {"an empty entry names nothing", "[386Enh]\r\ndevice=\r\n", DEVICE_REWRITE_UNCHANGED, "[386Enh]\r\ndevice=\r\n"},
        {"a commented line stays", "[386Enh]\r\n;device=VXDNAME.386\r\n", DEVICE_REWRITE_UNCHANGED,
         "[386Enh]\r\n;device=VXDNAME.386\r\n"},
        {"empty lines are kept", "\r\n[386Enh]\r\n\r\ndevice=VXDNAME.386\r\n\r\n", DEVICE_REWRITE_CHANGED,
         "\r\n[386Enh]\r\n\r\n;device=VXDNAME.386\r\n\r\n"},
        {"last line without CR LF, matching", "[386Enh]\r\nkeyboard=x\r\ndevice=VXDNAME.386", DEVICE_REWRITE_CHANGED,
         "[386Enh]\r\nkeyboard=x\r\n;device=VXDNAME.386"},
        {"last line without CR LF, kept whole", "[386Enh]\r\ndevice=VXDNAME.386\r\n[last]\r\nkey=value",
         DEVICE_REWRITE_CHANGED, "[386Enh]\r\n;device=VXDNAME.386\r\n[last]\r\nkey=value"},
        {"empty file", "", DEVICE_REWRITE_UNCHANGED, ""},
        {"a lone LF inside a line would be lost", "[386Enh]\r\ndevice=VXDNAME.386\r\nkey=a\nb\r\n",
         DEVICE_REWRITE_FAILED, ""},
        {"a lone CR would become CR LF", "[386Enh]\r\ndevice=VXDNAME.386\rkey=a\r\n", DEVICE_REWRITE_FAILED, ""},
        {"LF line breaks", "[386Enh]\ndevice=VXDNAME.386\n", DEVICE_REWRITE_FAILED, ""},
        {"a NUL byte would be lost", "[386Enh]\r\ndevice=VXDNAME.386\r\nk=\0x\r\n"s, DEVICE_REWRITE_FAILED,
         ""},
        {"a file ending in a lone CR", "[386Enh]\r\ndevice=VXDNAME.386\r", DEVICE_REWRITE_FAILED, ""},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case keeps an earlier case's SYSTEM.INI and SCRATCH.TMP out of
        // this one.
        TestFolder folder("devices");
        std::string output;
        DeviceRewrite result = Rewrite(folder, c.input, &output);
        EXPECT_EQ(result, c.result) << c.context << ": got " << Name(result);
        if (c.result != DEVICE_REWRITE_FAILED) {
            EXPECT_EQ(output, c.output) << c.context;
        }
    }
}

TEST(DeviceLines, LongLines) {
    // A line of DEVICE_LINE_SIZE - 1 characters, not counting CR LF, is the longest copied. Adding
    // "y" makes DEVICE_LINE_SIZE characters, which is refused whether or not the line ends in CR
    // LF.
    std::string longest(DEVICE_LINE_SIZE - 1, 'x');
    struct Case {
        const char *context;
        std::string input;
        DeviceRewrite result;
    } cases[] = {
        {"the longest line that fits is copied whole", "[386Enh]\r\n" + longest + "\r\ndevice=VXDNAME.386\r\n",
         DEVICE_REWRITE_CHANGED},
        {"one character more refuses the rewrite", "[386Enh]\r\n" + longest + "y\r\ndevice=VXDNAME.386\r\n",
         DEVICE_REWRITE_FAILED},
        {"a long last line too", "[386Enh]\r\ndevice=VXDNAME.386\r\n" + longest + "y", DEVICE_REWRITE_FAILED},
    };
    for (const Case &c : cases) {
        TestFolder folder("devices-long");
        std::string output;
        DeviceRewrite result = Rewrite(folder, c.input, &output);
        EXPECT_EQ(result, c.result) << c.context << ": got " << Name(result);
        if (result == DEVICE_REWRITE_CHANGED) {
            std::string expected = c.input;
            // The first "device=" is the only device line in each input, because the long line
            // holds only 'x' and 'y'. Inserting ';' there gives the expected copy.
            expected.insert(expected.find("device="), ";");
            EXPECT_EQ(output, expected) << c.context;
        }
    }
}

TEST(DeviceLines, FailedWriteIsReported) {
    TestFolder folder("devices-write");
    ASSERT_TRUE(folder.Write("SYSTEM.INI", "[386Enh]\r\ndevice=VXDNAME.386\r\n"));
    // SCRATCH.TMP must already exist, because _lopen opens only existing files.
    ASSERT_TRUE(folder.Write("SCRATCH.TMP", ""));
    HFILE source = _lopen(folder.Path("SYSTEM.INI").c_str(), OF_READ);
    // The target is opened for reading only, so the rewrite's first write fails. The test checks
    // that this error surfaces as DEVICE_REWRITE_FAILED.
    HFILE target = _lopen(folder.Path("SCRATCH.TMP").c_str(), OF_READ);  // every write fails
    ASSERT_NE(source, HFILE_ERROR);
    ASSERT_NE(target, HFILE_ERROR);
    DeviceRewrite result = RewriteDeviceLines(source, target, kRelative, kFull);
    _lclose(source);
    _lclose(target);
    EXPECT_EQ(result, DEVICE_REWRITE_FAILED) << Name(result);
}

// A source that cannot be read (opened for writing only, so every read fails) is not an empty
// SYSTEM.INI: the line reader takes the failed read for the end of the file, and a copy of nothing
// would replace the whole file.
TEST(DeviceLines, FailedReadIsReported) {
    TestFolder folder("devices-read");
    ASSERT_TRUE(folder.Write("SYSTEM.INI", "[386Enh]\r\ndevice=VXDNAME.386\r\n"));
    // OF_WRITE opens the existing SYSTEM.INI without truncating it, so the file keeps its device
    // line while every read through this handle fails.
    HFILE source = _lopen(folder.Path("SYSTEM.INI").c_str(), OF_WRITE);  // every read fails
    HFILE target = _lcreat(folder.Path("SCRATCH.TMP").c_str(), 0);
    ASSERT_NE(source, HFILE_ERROR);
    ASSERT_NE(target, HFILE_ERROR);
    char probe;
    // This probe confirms on the platform that the handle cannot be read. If it could, the
    // expectation below would fail for a different reason than the one the test is about.
    EXPECT_EQ(_lread(source, &probe, 1), static_cast<UINT>(HFILE_ERROR)) << "the source must not be readable";
    DeviceRewrite result = RewriteDeviceLines(source, target, kRelative, kFull);
    _lclose(source);
    _lclose(target);
    // Reading from a write-only handle fails, and the line reader would take that as an empty file
    // and answer UNCHANGED. The expected FAILED shows that the failed read is detected and
    // reported.
    EXPECT_EQ(result, DEVICE_REWRITE_FAILED) << Name(result);
}
