// Runs that restart the machine, end to end. Each test runs in a Wine prefix of its own
// (tests/wine/isolated.sh): the restart ends every program of the session, the test driver excepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "upgrade.h"

using namespace e2e;

namespace {

// The restart carries out the delayed operations after it has ended the session's programs, and
// under load it may take a while: the bound of a wait for it.
constexpr DWORD kRestartWaitMs = 60000;

// Whether the restart has carried out every delayed operation: the list of Windows NT is gone, and
// so is WININIT.INI, which the restart of the other platforms renames once it has run its lines.
bool RestartProcessingDone() {
    return PendingFileOperations().empty() && !PathExists(WindowsDirectory() + "WININIT.INI");
}

// What is left of the delayed operations, for a failure message.
std::string RestartLeftovers() {
    std::string wininit = ReadTextFile(WindowsDirectory() + "WININIT.INI");
    std::string done = ReadTextFile(WindowsDirectory() + "WININIT.BAK");
    return "pending operations: " + std::to_string(PendingFileOperations().size()) + " bytes; WININIT.INI: \"" +
           wininit + "\"; WININIT.BAK: \"" + done + "\"";
}

// How the program holding the file ended, for a failure message: a program the restart had to end
// by force may still have held the file when the replacement ran.
std::string HolderEnd(HeldFile &held) {
    DWORD code = 0;
    if (!held.holder.WaitExit(0, &code)) return "the holder still runs";
    return code == kEndedWithSession ? "the holder ended with the session"
                                     : "the holder was ended by force (code " + std::to_string(code) + ")";
}

bool Contains(const std::vector<std::string> &names, const std::string &wanted) {
    for (const std::string &name : names)
        if (name.size() >= wanted.size() &&
            lstrcmpiA(name.substr(name.size() - wanted.size()).c_str(), wanted.c_str()) == 0)
            return true;
    return false;
}

}  // namespace

// The restart program started on its own, as the end of run starts it: it schedules its own
// deletion, restarts, and the restart ends the programs of the session and carries out the
// replacement of the file that one of them held.
TEST(RestartProgram, RestartReplacesTheInUseFileAndRemovesTheProgram) {
    PendingOperationsGuard pending;
    Sandbox box;
    ASSERT_TRUE(box.Write("TARGET.DLL", "old library"));
    ASSERT_TRUE(box.Write("~QXU0001.TMP", "new library"));
    HeldFile held;
    ASSERT_TRUE(held.Hold(box.Path("TARGET.DLL")));
    ASSERT_FALSE(WriteTextFile(box.Path("TARGET.DLL"), "x")) << "the file is not in use";
    ASSERT_TRUE(MoveFileExA(box.Path("~QXU0001.TMP").c_str(), box.Path("TARGET.DLL").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    std::string restart = box.Path("_MSRSTRT.EXE");
    ASSERT_TRUE(CopyFileA(WindowsPath(KU_RESTART_FILE).c_str(), restart.c_str(), FALSE));

    Process program;
    ASSERT_TRUE(program.Start(restart, "", box.Dir()));
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(kWaitMs, &code)) << "the restart program does not end";
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(held.holder.WaitExit(kWaitMs, nullptr)) << "the program holding the file survived the restart";
    EXPECT_TRUE(WaitUntil([&] { return ReadTextFile(box.Path("TARGET.DLL")) == "new library"; }, kRestartWaitMs))
        << "after the restart the file holds: " << ReadTextFile(box.Path("TARGET.DLL")) << "; " << HolderEnd(held);
    EXPECT_FALSE(PathExists(box.Path("~QXU0001.TMP")));
    // The restart renames the file before it clears the pending list: wait for the list as well.
    std::vector<std::string> left;
    EXPECT_TRUE(WaitUntil([&] {
        left = PendingOperationNames(PendingFileOperations());
        return !Contains(left, "~QXU0001.TMP");
    })) << "the replacement still waits";
    EXPECT_TRUE(WaitUntil([&] { return !PathExists(restart); }) || Contains(left, "_MSRSTRT.EXE"))
        << "the restart program neither went nor waits for the next restart";
    EXPECT_FALSE(PathExists(restart)) << "the restart program is still there; pending names: " << left.size();
}

namespace {

// A rollback of an upgrade whose library a running program holds: the user is asked and answers OK
// (a silent run asks nothing), and the machine restarts (through the restart program on Windows NT,
// directly elsewhere); after the restart the library is the original again.
void RollbackRestarts(const char *windowsVersion, bool restartProgramExpected, bool silent) {
    Sandbox box;
    UpgradedProduct product(box);
    ASSERT_TRUE(product.Install());
    std::string restartProgram = WindowsDirectory() + "_MSRSTRT.EXE";
    DeleteFileA(restartProgram.c_str());
    HeldFile held;
    ASSERT_TRUE(held.Hold(product.LibraryPath()));
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());
    WineAppSettings app("KUNINST.EXE");
    if (windowsVersion) {
        ASSERT_TRUE(app.Version(windowsVersion));
    }

    Process program;
    ASSERT_TRUE(program.Start(exe, (silent ? "/S /R " : "/A /R ") + product.install.LogPath(), box.Dir()));
    if (!silent) {
        HWND prompt = WaitForMessageBox(program.Id());
        ASSERT_NE(prompt, nullptr) << "no restart prompt";
        EXPECT_EQ(MessageBoxText(prompt), "This uninstall must reboot your computer to replace files that were "
                                          "in-use. Press the OK button to reboot your computer.");
        EXPECT_EQ(product.Library(), "") << "the library in use is readable: not held";
        ASSERT_TRUE(AnswerMessageBox(prompt, IDOK));
    }
    bool restartProgramSeen = false;
    bool ended = WaitUntil([&] {
        restartProgramSeen = restartProgramSeen || PathExists(restartProgram);
        return held.holder.WaitExit(0, nullptr);
    });
    EXPECT_TRUE(ended) << "the session did not end: no restart";
    DWORD code = 99;
    EXPECT_TRUE(program.WaitExit(kWaitMs, &code));
    EXPECT_EQ(code, 0u);
    std::vector<std::string> boxes;  // message boxes: the restart prompt when not silent, nothing more
    for (const ShownWindow &window : program.Shown())
        if (window.cls == "#32770" && !window.text.empty()) boxes.push_back(window.text);
    EXPECT_EQ(boxes.size(), silent ? 0u : 1u) << "a message box after the answer, or in a silent run: "
                                               << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(restartProgramSeen, restartProgramExpected) << "the restart program in the Windows directory";
    // Read the library only once the restart has carried out every delayed operation.
    EXPECT_TRUE(WaitUntil(RestartProcessingDone, kRestartWaitMs)) << "the restart did not run: " << RestartLeftovers();
    EXPECT_EQ(product.Library(), "library 1") << "after the restart; " << RestartLeftovers() << "; " << HolderEnd(held);
    EXPECT_TRUE(WaitUntil([&] { return !PathExists(restartProgram); })) << "the restart program stays";
}

}  // namespace

TEST(RestartProgram, RollbackOfAnInUseFileRestartsOnWindowsNt) { RollbackRestarts(nullptr, true, false); }

TEST(RestartProgram, RollbackOfAnInUseFileRestartsDirectlyElsewhere) { RollbackRestarts("win98", false, false); }

TEST(RestartProgram, SilentRollbackRestartsWithoutAsking) { RollbackRestarts(nullptr, true, true); }

namespace {

// A silent uninstall with "Remove In Use At Restart=1" in the settings file beside the program,
// of a product one of whose files a running program holds: the other file goes at once, the held
// one is deleted by the restart the run then makes (through the restart program on Windows NT,
// directly elsewhere).
void InUseFileRemovedAtTheRestart(const char *windowsVersion, bool restartProgramExpected) {
    Sandbox box;
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Held Installation");
    std::string heldPath = box.Path("APP\\HELD.DLL");
    std::string freePath = box.Path("APP\\FREE.DAT");
    ASSERT_TRUE(install.MakeDir(box.Path("APP")));
    ASSERT_TRUE(install.CopyFile(heldPath, "held library"));
    ASSERT_TRUE(install.CopyFile(freePath, "free data"));
    ASSERT_TRUE(install.Save());
    std::string restartProgram = WindowsDirectory() + "_MSRSTRT.EXE";
    DeleteFileA(restartProgram.c_str());
    HeldFile held;
    ASSERT_TRUE(held.Hold(heldPath));
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(box.Write("KUNINST.INI", "[Settings]\r\nRemove In Use At Restart=1\r\n"));
    WineAppSettings app("KUNINST.EXE");
    if (windowsVersion) {
        ASSERT_TRUE(app.Version(windowsVersion));
    }

    Process program;
    ASSERT_TRUE(program.Start(exe, "/S " + install.LogPath(), box.Dir()));
    bool restartProgramSeen = false;
    bool ended = WaitUntil([&] {
        restartProgramSeen = restartProgramSeen || PathExists(restartProgram);
        return held.holder.WaitExit(0, nullptr);
    });
    EXPECT_TRUE(ended) << "the session did not end: no restart";
    DWORD code = 99;
    EXPECT_TRUE(program.WaitExit(kWaitMs, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(restartProgramSeen, restartProgramExpected) << "the restart program in the Windows directory";
    EXPECT_FALSE(PathExists(freePath)) << "the file not in use stays";
    EXPECT_TRUE(WaitUntil(RestartProcessingDone, kRestartWaitMs)) << "the restart did not run: " << RestartLeftovers();
    EXPECT_FALSE(PathExists(heldPath)) << "the held file survived the restart; " << RestartLeftovers() << "; "
                                       << HolderEnd(held);
    EXPECT_TRUE(WaitUntil([&] { return !PathExists(restartProgram); })) << "the restart program stays";
}

}  // namespace

TEST(RestartProgram, InUseFileRemovedAtTheRestartOnWindowsNt) { InUseFileRemovedAtTheRestart(nullptr, true); }

TEST(RestartProgram, InUseFileRemovedAtTheRestartElsewhere) { InUseFileRemovedAtTheRestart("win98", false); }

namespace {

// The reports in folder ("KUNINST *.txt"), read whole.
std::vector<std::string> ReportTexts(const std::string &folder) {
    std::vector<std::string> texts;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "KUNINST *.txt").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return texts;
    do texts.push_back(ReadTextFile(folder + data.cFileName));
    while (FindNextFileA(find, &data));
    FindClose(find);
    return texts;
}

}  // namespace

// An unattended rollback of an upgrade whose library a running program holds: no box, no restart
// and no restart program; the run ends with 3010, every program still running, the original library
// waiting in the pending operations, and the report says so. The restart the administrator makes
// later puts the original back.
TEST(RestartProgram, UnattendedRollbackLeavesTheRestartPending) {
    Sandbox box;
    UpgradedProduct product(box);
    ASSERT_TRUE(product.Install());
    ASSERT_TRUE(box.MakeDir("REPORTS"));
    ASSERT_TRUE(box.Write("KUNINST.INI", "[Settings]\r\nReport Folder=" + box.Path("REPORTS") + "\r\n"));
    std::string restartProgram = WindowsDirectory() + "_MSRSTRT.EXE";
    DeleteFileA(restartProgram.c_str());
    HeldFile held;
    ASSERT_TRUE(held.Hold(product.LibraryPath()));
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());

    Process program;
    ASSERT_TRUE(program.Start(exe, "/N /R " + product.install.LogPath(), box.Dir()));
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(kWaitMs, &code)) << "the unattended run does not end";
    EXPECT_EQ(code, 3010u) << "done, a restart is needed to finish";
    std::vector<std::string> shown;
    for (const ShownWindow &window : program.Shown()) shown.push_back(window.Describe());
    EXPECT_TRUE(shown.empty()) << "an unattended run showed " << shown.front();
    // Given the time a restart would take to end the session: nothing ends it.
    EXPECT_FALSE(held.holder.WaitExit(3000, nullptr)) << "the program holding the library was ended: a restart";
    EXPECT_FALSE(PathExists(restartProgram)) << "a restart program nothing starts";
    std::string pending = PendingFileOperations();
    EXPECT_FALSE(PendingReplacementOf(pending, product.LibraryPath()).empty())
        << "no replacement of the library waits; pending: " << PendingOperationNames(pending).size();
    EXPECT_EQ(product.Library(), "") << "the library in use is readable: not held";

    std::vector<std::string> reports = ReportTexts(box.Path("REPORTS\\"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Method: rollback\r\n"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("scheduled\trestore file\t" + product.LibraryPath() +
                              "\tin use: its backup takes its place at the next restart\r\n"),
              std::string::npos)
        << reports[0];
    EXPECT_NE(reports[0].find("Exit code: 3010\r\n"), std::string::npos) << reports[0];

    // The administrator's restart, made the way the restart program makes it.
    std::string restart = box.Path("_MSRSTRT.EXE");
    ASSERT_TRUE(CopyFileA(WindowsPath(KU_RESTART_FILE).c_str(), restart.c_str(), FALSE));
    Process restarter;
    ASSERT_TRUE(restarter.Start(restart, "", box.Dir()));
    EXPECT_TRUE(held.holder.WaitExit(kRestartWaitMs, nullptr)) << "the session did not end: no restart";
    EXPECT_TRUE(WaitUntil(RestartProcessingDone, kRestartWaitMs)) << "the restart did not run: " << RestartLeftovers();
    EXPECT_EQ(product.Library(), "library 1") << "after the restart; " << RestartLeftovers() << "; " << HolderEnd(held);
}
