// Self-registration decisions: which files are 32-bit images (real files, natively and under
// Wine), which are executables, the registration command lines and the directories involved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/selfreg.h"
#include "test_folder.h"

using namespace std::string_literals;

namespace {
// An MZ header of 64 bytes whose field at 60 holds offset, followed by filler up to size bytes,
// with signature written at offset when it fits.
std::string Image(uint32_t offset, const std::string &signature, size_t size) {
    // At least 64 bytes so that the field at 60 can be written; the resize at the end then lets a
    // case end the file inside the header.
    std::string bytes(size > 64 ? size : 64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Stores offset with its low byte first, in bytes 60 to 63.
    for (int i = 0; i < 4; i++) bytes[60 + i] = static_cast<char>(offset >> (8 * i));
    // A signature that runs past size grows the string, and resize then cuts it back, leaving only
    // its first bytes; an offset at or past the end writes nothing.
    if (offset < bytes.size()) bytes.replace(offset, signature.size(), signature);
    bytes.resize(size);
    return bytes;
}
}  // namespace

// The rows accept only a file that starts with upper-case MZ, holds all four offset bytes, has an
// offset without its top bit set, and holds both bytes of PE at that offset; bytes after those two
// are not checked.
TEST(SelfRegistration, Win32Images) {
    struct Case {
        const char *context;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"PE image", Image(0x80, "PE\0\0"s, 0x200), true},
        {"PE signature at the end of the file", Image(0x80, "PE", 0x82), true},
        {"PE right after the field", Image(64, "PE", 66), true},
        {"only the first two signature bytes count", Image(0x80, "PEXX", 0x200), true},
        {"16-bit NE image", Image(0x80, "NE", 0x200), false},
        {"LE image", Image(0x80, "LE", 0x200), false},
        {"signature cut by the end of the file", Image(0x80, "PE", 0x81), false},
        {"offset beyond the end", Image(0x1000, "PE", 0x200), false},
        {"offset with the top bit set", Image(0x80000080u, "PE", 0x200), false},
        {"offset field cut short", Image(0x80, "PE", 0x200).substr(0, 62), false},
        {"MZ only", "MZ", false},
        {"one byte", "M", false},
        {"empty file", "", false},
        {"lower-case mz", "mz" + Image(0x80, "PE", 0x200).substr(2), false},
        {"ZM", "ZM" + Image(0x80, "PE", 0x200).substr(2), false},
        {"text file", "[Settings]\r\nName=Value\r\n", false},
    };
    for (const Case &c : cases) {
        // A fresh folder per case, so no case reads a file left by an earlier one.
        TestFolder folder("selfreg-image");
        ASSERT_TRUE(folder.Write("CONTROL.OCX", c.bytes)) << c.context;
        EXPECT_EQ(IsWin32Image(folder.Path("CONTROL.OCX").c_str()), c.expected) << c.context;
    }
    TestFolder folder("selfreg-image");
    EXPECT_FALSE(IsWin32Image(folder.Path("MISSING.DLL").c_str())) << "a missing file";
    // Path("") names the folder itself, which must come out as no image.
    EXPECT_FALSE(IsWin32Image(folder.Path("").c_str())) << "a directory";
}

// Only the last three characters are compared, in any case, so NOTANEXE passes and a trailing
// blank fails; a string shorter than three characters is never executable.
TEST(SelfRegistration, ExecutablePaths) {
    struct Case {
        const char *path;
        bool expected;
    } cases[] = {
        {"C:\\APP\\SERVER.EXE", true}, {"C:\\APP\\server.exe", true}, {"C:\\APP\\Server.Exe", true},
        {"C:\\APP\\HANDLER.DLL", false}, {"C:\\APP\\CONTROL.OCX", false}, {"EXE", true},
        {"XE", false}, {"", false}, {"C:\\APP\\NOTANEXE", true},  // only the last three characters count
        {"C:\\APP\\SERVER.EXE ", false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsExecutablePath(c.path), c.expected) << "[" << c.path << "]";
}

// A path with a blank is put in double quotes and one without is used bare; a blank and the switch
// follow.
TEST(SelfRegistration, CommandLines) {
    struct Case {
        const char *context;
        const char *shortPath;
        bool registration;
        const char *expected;
    } cases[] = {
        {"unregistration", "C:\\APP\\SERVER.EXE", false, "C:\\APP\\SERVER.EXE /UNREGSERVER"},
        {"registration", "C:\\APP\\SERVER.EXE", true, "C:\\APP\\SERVER.EXE /REGSERVER"},
        {"short form of a path with blanks", "C:\\PROGRA~1\\APP\\SERVER.EXE", false,
         "C:\\PROGRA~1\\APP\\SERVER.EXE /UNREGSERVER"},
        {"no short names: quoted", "C:\\Program Files\\App\\Server.exe", false,
         "\"C:\\Program Files\\App\\Server.exe\" /UNREGSERVER"},
    };
    for (const Case &c : cases) {
        char buffer[512];
        EXPECT_TRUE(MakeRegistrationCommand(buffer, sizeof buffer, c.shortPath, c.registration)) << c.context;
        EXPECT_STREQ(buffer, c.expected) << c.context;
    }
    // A line that does not fit is refused: a cut command line could start another program.
    std::string path = "C:\\" + std::string(493, 'A') + ".EXE";  // 500 characters, 511 with the switch
    // Eight spare bytes past the 512 the call is told of, filled beforehand, catch any write
    // beyond that size.
    char buffer[512 + 8];
    memset(buffer, 0xbd, sizeof buffer);
    // 500 characters and the 11 of " /REGSERVER" make 511, plus the terminator exactly 512.
    EXPECT_TRUE(MakeRegistrationCommand(buffer, 512, path.c_str(), true)) << "the longest that fits";
    // One more character makes 512 characters, which need 513 bytes, so the call fails.
    path.insert(3, "B");
    EXPECT_FALSE(MakeRegistrationCommand(buffer, 512, path.c_str(), true)) << strlen(buffer);
    for (size_t i = 512; i < sizeof buffer; i++) EXPECT_EQ(buffer[i], static_cast<char>(0xbd)) << i;
}

// In these rows FileDirectory drops what follows the last backslash, keeps that backslash after a
// drive letter and returns a path with no backslash unchanged; DriveRoot gives the drive, or the
// server and share, with a trailing backslash, and fails with no share, an empty server name or no
// backslash after the colon.
TEST(SelfRegistration, Directories) {
    struct Case {
        const char *path;
        bool directoryFits;
        const char *directory;
        bool hasRoot;
        const char *root;
    } cases[] = {
        {"C:\\APP\\SERVER.EXE", true, "C:\\APP", true, "C:\\"},
        {"C:\\APP\\SUB\\X.DLL", true, "C:\\APP\\SUB", true, "C:\\"},
        {"C:\\X.DLL", true, "C:\\", true, "C:\\"},
        {"X.DLL", true, "X.DLL", false, ""},
        {"D:\\", true, "D:\\", true, "D:\\"},
        {"\\\\server\\share\\app\\x.dll", true, "\\\\server\\share\\app", true, "\\\\server\\share\\"},
        {"\\\\server\\share", true, "\\\\server", true, "\\\\server\\share\\"},
        {"\\\\server", true, "\\", false, ""},
        {"\\\\\\share\\x", true, "\\\\\\share", false, ""},
        {"C:", true, "C:", false, ""},
    };
    for (const Case &c : cases) {
        char directory[260];
        char root[260];
        EXPECT_EQ(FileDirectory(directory, sizeof directory, c.path), c.directoryFits) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_EQ(DriveRoot(root, sizeof root, c.path), c.hasRoot) << c.path;
        if (c.hasRoot) {
            EXPECT_STREQ(root, c.root) << c.path;
        }
    }
    // C:\LONGER is 9 characters and needs 10 bytes, more than 8, so the call fails.
    char small[8];
    EXPECT_FALSE(FileDirectory(small, sizeof small, "C:\\LONGER\\X.DLL"));
}
