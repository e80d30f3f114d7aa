// The driver itself, against a program every Wine prefix has (its notepad): finding another
// process's windows, reading and setting control texts, answering its message box, reading back
// the screen; and its show watch, against a fixture whose window exists for a moment only. When these
// fail, every end-to-end test would fail (or pass) for the driver's sake.
#include <gtest/gtest.h>

#include "driver.h"

using namespace e2e;

namespace {

std::string NotepadPath() {
    char dir[MAX_PATH];
    UINT n = GetSystemDirectoryA(dir, sizeof dir);
    return n > 0 && n < sizeof dir ? std::string(dir) + "\\notepad.exe" : std::string();
}

}  // namespace

TEST(Driver, ReadsAnotherProgramsWindowsAndAnswersItsMessageBox) {
    std::string notepad = NotepadPath();
    if (!PathExists(notepad)) GTEST_SKIP() << "no notepad.exe at " << notepad;
    Sandbox box;
    ASSERT_TRUE(box.Write("hello.txt", "driver sees this\r\n"));

    Process program;
    ASSERT_TRUE(program.Start(notepad, box.Path("hello.txt"), box.Dir())) << "error " << GetLastError();
    HWND main = WaitForWindow(program.Id(), "Notepad", nullptr);
    ASSERT_NE(main, nullptr) << "no visible Notepad window";
    EXPECT_NE(WindowText(main).find("hello"), std::string::npos) << "caption " << WindowText(main);
    HWND edit = FindWindowExA(main, nullptr, "Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), "driver sees this\r\n");

    Picture shot = CaptureWindow(edit);
    ASSERT_GT(shot.width, 20) << "no screen picture";
    EXPECT_EQ(shot.At(shot.width / 2, shot.height - 5), (Rgb{255, 255, 255})) << "edit background";
    EXPECT_FALSE(CaptureScreen().Save("driver_notepad").empty());

    // A changed text makes closing ask whether to save: the question is a message box of its own.
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND question = WaitForMessageBox(program.Id());
    ASSERT_NE(question, nullptr) << "no message box";
    EXPECT_NE(MessageBoxText(question).find("hello"), std::string::npos) << MessageBoxText(question);
    EXPECT_FALSE(Click(question, 12345)) << "pressed a button that does not exist";
    ASSERT_TRUE(AnswerMessageBox(question, IDNO));

    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(kWaitMs, &code)) << "still running after No";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadTextFile(box.Path("hello.txt")), "driver sees this\r\n") << "answered No, yet saved";
}

// The show watch sees every top-level window a program shows, however briefly it exists, and no
// window that is never shown or is not top-level. Each window here lives about a millisecond.
TEST(Driver, ShowWatchSeesWindowsThatExistForAMoment) {
    const struct Case {
        const char *way;    // the fixture's command line
        const char *shown;  // the window the watch must report; none when empty
    } cases[] = {
        {"box", "#32770 \"Flash box\": Flash text"},
        {"dialog", "#32770 \"Flash dialog\""},
        {"position", "Static \"Flash position\""},
        {"hidden", ""},
    };
    const std::string fixture = WindowsPath(KU_FLASH_WINDOW_FILE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        Process program;
        ASSERT_TRUE(program.Start(fixture, c.way, "")) << "error " << GetLastError();
        DWORD code = 99;
        ASSERT_TRUE(program.WaitExit(kWaitMs, &code)) << "the fixture does not end";
        EXPECT_EQ(code, 0u) << "the fixture does not know the way";
        std::vector<std::string> shown;
        for (const ShownWindow &window : program.Shown()) shown.push_back(window.Describe());
        EXPECT_EQ(shown, c.shown[0] ? std::vector<std::string>{c.shown} : std::vector<std::string>());
    }
}
