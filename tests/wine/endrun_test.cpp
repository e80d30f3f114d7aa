// The end of a run, end to end: the relaunched temporary copy removing the program it was started
// for, and the status file of a run.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "driver.h"
#include "machine.h"
#include "product.h"
#include "upgrade.h"
#include "shell/exitcode.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

// CR LF line ends for a text written with "\n".
std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The local date and time as the status file gives it.
std::string StatusTime(const SYSTEMTIME &t) {
    char text[32];
    snprintf(text, sizeof text, "%02d/%02d/%02d %d:%02d", t.wMonth, t.wDay, t.wYear % 100, t.wHour, t.wMinute);
    return text;
}

// Holds back the processes the first process of a job starts from the image named image until that
// one has ended, as a fast machine would: each such process is suspended as soon as it waits for
// input (what its starter waits for), and all are resumed once the first process has ended. A
// program that waits a fixed time for its starter to end is then tested for what it does
// afterwards, not for the machine's speed. Other processes that join the job (the system's own
// helpers, which a busy machine may start again on the way) are listed, never held.
class ChildrenAfterParent {
public:
    ChildrenAfterParent(const Process &parent, std::string image) : parent_(parent), image_(std::move(image)) {
        port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT link = {parent.Job(), port_};
        associated_ = port_ && parent.Job() &&
                      SetInformationJobObject(parent.Job(), JobObjectAssociateCompletionPortInformation, &link, sizeof link);
    }
    ~ChildrenAfterParent() {
        Resume();
        if (port_) CloseHandle(port_);
    }
    bool Associated() const { return associated_; }
    bool HoldUntilParentEnds(DWORD ms) {
        DWORD start = GetTickCount();
        while (WaitForSingleObject(parent_.Handle(), 0) != WAIT_OBJECT_0) {
            if (GetTickCount() - start >= Scaled(ms)) return false;
            DWORD message = 0;
            ULONG_PTR key = 0;
            LPOVERLAPPED data = nullptr;
            if (!GetQueuedCompletionStatus(port_, &message, &key, &data, 10)) continue;
            DWORD pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
            if (message != JOB_OBJECT_MSG_NEW_PROCESS || pid == parent_.Id()) continue;
            // A process is listed with its image's name only once it has started.
            std::string name;
            WaitUntil([&] { return !(name = ImageName(pid)).empty(); });
            if (lstrcmpiA(name.c_str(), image_.c_str()) == 0) Suspend(pid);
            else others_ += " " + (name.empty() ? std::to_string(pid) : name);
        }
        Resume();
        return true;
    }
    int Held() const { return heldCount_; }
    // The other processes that joined the job, by the file name of their image.
    const std::string &Others() const { return others_; }

private:
    static std::string ImageName(DWORD pid) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return std::string();
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        std::string name;
        for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
            if (entry.th32ProcessID == pid) name = entry.szExeFile;
        CloseHandle(snapshot);
        return name;
    }
    typedef LONG(NTAPI *ProcessCall)(HANDLE);
    static ProcessCall Call(const char *name) {
        return reinterpret_cast<ProcessCall>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
    }
    void Suspend(DWORD pid) {
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
        if (!process) return;
        // Not before it waits for input: its starter waits for its start-up, and WinExec then
        // until it is idle. Only a process with a window can be asked whether it is idle.
        WaitUntil([&] { return !TopLevelWindows(pid).empty() || WaitForSingleObject(process, 0) == WAIT_OBJECT_0; });
        WaitForInputIdle(process, kWaitMs);
        if (Call("NtSuspendProcess")(process) == 0) {
            held_.push_back(process);
            ++heldCount_;
        } else {
            CloseHandle(process);
        }
    }
    void Resume() {
        for (HANDLE process : held_) {
            Call("NtResumeProcess")(process);
            CloseHandle(process);
        }
        held_.clear();
    }
    const Process &parent_;
    std::string image_;
    std::string others_;
    HANDLE port_ = nullptr;
    bool associated_ = false;
    std::vector<HANDLE> held_;
    int heldCount_ = 0;
};

}  // namespace

// The copy started by the relaunch command waits for the first run to end, deletes its program file
// and removes the program's and the log's folders once they are empty; it shows nothing and leaves
// its own settings file alone.
TEST(Relaunch, CopyRemovesTheProgramAndItsEmptiedFolders) {
    const struct Case {
        const char *context;
        const char *program;  // the file named after /z, in the sandbox
        bool programIsCopy;   // the file is the program (else some other file)
        const char *otherFile;  // a file left in the program's folder, or null
        bool logArgument;
        bool programGone, programFolderGone, logFolderGone;
    } cases[] = {
        {"everything goes", "APP\\KUNINST.EXE", true, nullptr, true, true, true, true},
        {"a folder that is not empty stays", "APP\\KUNINST.EXE", true, "APP\\README.TXT", true, true, false, true},
        {"no log folder named", "APP\\KUNINST.EXE", true, nullptr, false, true, true, false},
        {"blanks in the program's folder", "My App\\KUNINST.EXE", true, nullptr, true, true, true, true},
        {"a file that is not the program is left alone", "APP\\INSTALL.LOG", false, nullptr, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        Sandbox box;
        ASSERT_TRUE(box.MakeDir("TEMP"));
        std::string copy = box.AddProgram("TEMP\\QXR1A2B.EXE");
        ASSERT_FALSE(copy.empty());
        ASSERT_TRUE(box.Write("TEMP\\QXR1A2B.INI", "[Settings]\r\nNo Background=1\r\n"));
        std::string program = box.Path(c.program);
        std::string programFolder = program.substr(0, program.rfind('\\'));
        ASSERT_TRUE(CreateDirectoryA(programFolder.c_str(), nullptr));
        if (c.programIsCopy) {
            ASSERT_TRUE(CopyFileA(ProgramUnderTest().c_str(), program.c_str(), FALSE));
        } else {
            ASSERT_TRUE(WriteTextFile(program, "***  Installation Started\r\n"));
        }
        if (c.otherFile) {
            ASSERT_TRUE(box.Write(c.otherFile, "keep me"));
        }
        ASSERT_TRUE(box.MakeDir("LOGS"));
        std::string programArgument = program.find(' ') == std::string::npos ? program : "\"" + program + "\"";
        std::string tail = "/z " + programArgument + (c.logArgument ? " " + box.Path("LOGS\\") : std::string());

        Process relaunched;
        DWORD start = GetTickCount();
        ASSERT_TRUE(relaunched.Start(copy, tail, box.Path("TEMP")));
        DWORD code = 99;
        ASSERT_TRUE(relaunched.WaitExit(kWaitMs, &code)) << "the copy does not end";
        EXPECT_EQ(code, 0u);
        EXPECT_GE(GetTickCount() - start, 900u) << "the copy did not wait for the first run to end";
        std::vector<ShownWindow> shown = relaunched.Shown();
        EXPECT_TRUE(shown.empty()) << "the copy showed a window: " << shown.front().Describe();
        EXPECT_EQ(!PathExists(program), c.programGone) << program;
        EXPECT_EQ(!PathExists(programFolder), c.programFolderGone) << programFolder;
        EXPECT_EQ(!PathExists(box.Path("LOGS")), c.logFolderGone) << "the log folder";
        EXPECT_TRUE(PathExists(copy)) << "the copy deleted itself; it waits for the next restart";
        EXPECT_TRUE(PathExists(box.Path("TEMP\\QXR1A2B.INI"))) << "the copy deleted a settings file";
    }
}

namespace {

// A product whose log names a status file, installed in the sandbox.
struct StatusProduct {
    std::string mifName;
    ProductInstall install;
    StatusProduct(const Sandbox &box, const std::string &name, const std::string &mifLine)
        : mifName(name), install(box.Path("APP\\INSTALL.LOG"), "Korvel Status Installation") {
        DeleteFileA((WindowsDirectory() + mifName).c_str());
        if (!mifLine.empty()) install.Line(mifLine);
        install.Line("Manufacturer: Korvel Corp");
        install.Line("Product: Korvel Status");
        install.Line("Version Number: 2.1");
        install.Line("Serial Number: SN-42");
    }
    ~StatusProduct() { DeleteFileA(StatusPath().c_str()); }
    std::string StatusPath() const { return WindowsDirectory() + mifName; }
    // The sandbox and the status file: a run changes nothing else.
    MachineScope Scope(const Sandbox &box) const {
        MachineScope scope;
        scope.folders = {SandboxFolder(box)};
        scope.files = {StatusPath()};
        return scope;
    }
};

// Runs the program on the log, cancels in the wizard and confirms; the local times around the run.
::testing::AssertionResult RunAndCancel(const std::string &exe, const std::string &log, const std::string &dir,
                                        SYSTEMTIME *before, SYSTEMTIME *after) {
    GetLocalTime(before);
    Process program;
    if (!program.Start(exe, log, dir)) return ::testing::AssertionFailure() << "cannot start " << exe;
    HWND wizard = WaitForWindow(program.Id(), "#32770", "Uninstall Korvel Status");
    if (!wizard) return ::testing::AssertionFailure() << "no wizard";
    if (!CancelAndConfirm(wizard, program.Id())) return ::testing::AssertionFailure() << "not cancelled";
    DWORD code = 99;
    if (!program.WaitExit(kWaitMs, &code)) return ::testing::AssertionFailure() << "still running after the cancel";
    GetLocalTime(after);
    if (code != EXIT_CANCELLED) return ::testing::AssertionFailure() << "exit code " << code;
    return ::testing::AssertionSuccess();
}

// The status file as a management agent receives it: kind "Uninstall" or "Rollback".
std::string StatusReference(const std::string &kind, const std::string &status, const std::string &description,
                            const std::string &time) {
    return Crlf(R"(START COMPONENT
  NAME = "WORKSTATION"
  START GROUP
    NAME = "ComponentID"
    ID = 1
    CLASS = "DMTF|ComponentID|1.0"
    START ATTRIBUTE
      NAME = "Manufacturer"
      ID = 1
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "Korvel Corp"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Product"
      ID = 2
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "Korvel Status"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Version"
      ID = 3
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "2.1"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Serial Number"
      ID = 4
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "SN-42"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = ")" + kind + R"("
      ID = 5
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = ")" + time + R"("
    END ATTRIBUTE
  END GROUP
  START GROUP
    NAME = ")" + kind + R"(Status"
    ID = 2
    CLASS = "MICROSOFT|JOBSTATUS|1.0"
    START ATTRIBUTE
      NAME = "Status"
      ID = 1
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = ")" + status + R"("
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Description"
      ID = 2
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = ")" + description + R"("
    END ATTRIBUTE
  END GROUP
END COMPONENT
)");
}

}  // namespace

// A cancelled run still reports, in the Windows directory, that the uninstall failed.
TEST(StatusFile, CancelledUninstall) {
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    StatusProduct product(box, "KUCANCEL.MIF", "Uninstall MIF: KUCANCEL.MIF");
    ASSERT_TRUE(product.install.Save());
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());
    MachineWatch machine(product.Scope(box));
    SYSTEMTIME before, after;
    ASSERT_TRUE(RunAndCancel(exe, product.install.LogPath(), box.Dir(), &before, &after));
    EXPECT_TRUE(machine.OnlyChanged({New(FileAt(product.StatusPath()))})) << "the log stays";
    std::string written = ReadTextFile(product.StatusPath());
    ASSERT_FALSE(written.empty()) << "no status file at " << product.StatusPath();
    // The minute may turn during the run.
    std::string expected = StatusReference("Uninstall", "Failed", "Canceled by user", StatusTime(before));
    if (written != expected) expected = StatusReference("Uninstall", "Failed", "Canceled by user", StatusTime(after));
    EXPECT_EQ(written, expected);
}

// A silent uninstall and a silent rollback report success, each under its own name.
TEST(StatusFile, SilentUninstallAndRollback) {
    const struct Case {
        const char *kind;
        const char *switches;
    } cases[] = {{"Uninstall", "/S"}, {"Rollback", "/S /R"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Sandbox box;
        ASSERT_TRUE(box.MakeDir("APP"));
        StatusProduct product(box, "KUSILENT.MIF", "Uninstall MIF: KUSILENT.MIF");
        ASSERT_TRUE(product.install.Save());
        std::string exe = box.AddProgram();
        ASSERT_FALSE(exe.empty());
        MachineWatch machine(product.Scope(box));
        SYSTEMTIME before, after;
        GetLocalTime(&before);
        Process program;
        ASSERT_TRUE(program.Start(exe, std::string(c.switches) + " " + product.install.LogPath(), box.Dir()));
        DWORD code = 99;
        ASSERT_TRUE(program.WaitExit(kWaitMs, &code)) << "the silent run does not end";
        GetLocalTime(&after);
        EXPECT_EQ(code, 0u);
        // The log's folder goes with the log, which was all it held.
        EXPECT_TRUE(machine.OnlyChanged({GoneTree(FolderAt(box.Path("APP"))), New(FileAt(product.StatusPath()))}));
        // The log does not list the program: its file stays, whatever the system would allow.
        EXPECT_TRUE(PathExists(exe)) << "the program deleted its own file";
        std::string written = ReadTextFile(product.StatusPath());
        std::string expected = StatusReference(c.kind, "Success", "", StatusTime(before));
        if (written != expected) expected = StatusReference(c.kind, "Success", "", StatusTime(after));
        EXPECT_EQ(written, expected);
    }
}

// The settings file's Msg1000 replaces the template ("^" for a line break); a log without the line
// writes nothing, and a name that leads out of the Windows directory is refused.
TEST(StatusFile, TemplateOverrideAndRefusals) {
    const struct Case {
        const char *context;
        const char *mifLine;   // in the log
        const char *mifName;   // where a file would land, relative to the Windows directory
        const char *settings;  // KUNINST.INI beside the program, or null
        const char *expected;  // null: no file
    } cases[] = {
        {"override", "Uninstall MIF: KUOVER.MIF", "KUOVER.MIF",
         "[Language]\r\nMsg1000=%2% %3%^Status %7%^%8%^%5% %9% 50%\r\n",
         "Korvel Status 2.1\r\nStatus Failed\r\nCanceled by user\r\nUninstall %9% 50%"},
        {"empty override", "Uninstall MIF: KUEMPTY.MIF", "KUEMPTY.MIF", "[Language]\r\nMsg1000=\r\n", ""},
        {"no status file named", "", "KUNONE.MIF", nullptr, nullptr},
        {"a name leading out of the Windows directory", "Uninstall MIF: ..\\KUESCAPE.MIF", "..\\KUESCAPE.MIF",
         nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        Sandbox box;
        ASSERT_TRUE(box.MakeDir("APP"));
        StatusProduct product(box, c.mifName, c.mifLine);
        ASSERT_TRUE(product.install.Save());
        std::string exe = box.AddProgram();
        ASSERT_FALSE(exe.empty());
        if (c.settings) {
            ASSERT_TRUE(box.Write("KUNINST.INI", c.settings));
        }
        SYSTEMTIME before, after;
        ASSERT_TRUE(RunAndCancel(exe, product.install.LogPath(), box.Dir(), &before, &after));
        if (!c.expected) {
            EXPECT_FALSE(PathExists(product.StatusPath())) << product.StatusPath();
            continue;
        }
        ASSERT_TRUE(PathExists(product.StatusPath())) << product.StatusPath();
        EXPECT_EQ(ReadTextFile(product.StatusPath()), c.expected);
    }
}

// An uninstaller that its own log lists removes itself: the run ends, its temporary copy waits for
// it, deletes the program and removes the emptied program folder, and waits in the temporary folder
// for the next restart. A temporary folder with blanks in its path works alike.
TEST(Relaunch, UninstallerListedInItsLogRemovesItself) {
    const struct Case {
        const char *context;
        const char *tempFolder;
    } cases[] = {{"plain temporary folder", "TEMP"}, {"temporary folder with blanks", "My Temp Files"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        PendingOperationsGuard pending;
        Sandbox box;
        ASSERT_TRUE(box.MakeDir(c.tempFolder));
        ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Self Installation");
        ASSERT_TRUE(install.MakeDir(box.Path("APP")));
        std::string exe = box.AddProgram("APP\\KUNINST.EXE");
        ASSERT_FALSE(exe.empty());
        install.Line("File Copy: " + exe);
        ASSERT_TRUE(install.CopyFile(box.Path("APP\\README.TXT"), "read me"));
        ASSERT_TRUE(install.Save());
        std::string copy = box.Path(std::string(c.tempFolder) + "\\QXR1A2B.EXE");

        Process program;
        program.SetEnv("TMP", box.Path(c.tempFolder));
        program.SetEnv("TEMP", box.Path(c.tempFolder));
        ASSERT_TRUE(program.Start(exe, "/S " + install.LogPath(), box.Dir()));
        ChildrenAfterParent children(program, "QXR1A2B.EXE");
        ASSERT_TRUE(children.Associated()) << "the job reports no new process, error " << GetLastError();
        ASSERT_TRUE(children.HoldUntilParentEnds(kWaitMs)) << "the silent uninstall does not end";
        EXPECT_EQ(children.Held(), 1) << "the copies started; other processes:" << children.Others();
        DWORD code = 99;
        ASSERT_TRUE(program.WaitExit(0, &code));
        EXPECT_EQ(code, 0u);
        // The copy runs on for a second; it belongs to the program's job, so wait while that exists.
        EXPECT_TRUE(WaitUntil([&] { return !PathExists(box.Path("APP")); }))
            << "the program folder stays; program file " << (PathExists(exe) ? "present" : "gone");
        EXPECT_FALSE(PathExists(exe));
        EXPECT_TRUE(PathExists(copy)) << "no temporary copy at " << copy;
        EXPECT_TRUE(DeletionPending(PendingFileOperations(), copy)) << "the temporary copy is not deleted at the next restart";
    }
}

// A run that ends incomplete (here the note beside its log cannot be written, so the program the
// log asks to run is not started) keeps the uninstaller its log lists, and the log, for the run
// that finishes the job: no copy is started to remove it.
TEST(Relaunch, IncompleteRunKeepsTheProgram) {
    PendingOperationsGuard pending;
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("TEMP"));
    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Self Installation");
    ASSERT_TRUE(install.MakeDir(box.Path("APP")));
    std::string exe = box.AddProgram("APP\\KUNINST.EXE");
    ASSERT_FALSE(exe.empty());
    install.Line("File Copy: " + exe);
    ASSERT_TRUE(install.CopyFile(box.Path("APP\\README.TXT"), "read me"));
    install.Execute(box.Path("APP\\CLEANUP.EXE"), "");
    ASSERT_TRUE(install.Save());
    const std::string note = install.LogPath() + ".~kc";
    ASSERT_TRUE(CreateDirectoryA(note.c_str(), nullptr)) << "a note that cannot be written";

    Process program;
    program.SetEnv("TMP", box.Path("TEMP"));
    program.SetEnv("TEMP", box.Path("TEMP"));
    ASSERT_TRUE(program.Start(exe, "/S " + install.LogPath(), box.Dir()));
    ChildrenAfterParent children(program, "QXR1A2B.EXE");
    ASSERT_TRUE(children.Associated()) << "the job reports no new process, error " << GetLastError();
    ASSERT_TRUE(children.HoldUntilParentEnds(kWaitMs)) << "the silent uninstall does not end";
    EXPECT_EQ(children.Held(), 0) << "a copy was started to remove the program";
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(0, &code));
    EXPECT_EQ(code, 3u) << "incomplete";
    EXPECT_TRUE(PathExists(exe));
    EXPECT_TRUE(PathExists(install.LogPath()));
    EXPECT_FALSE(PathExists(box.Path("APP\\README.TXT")));
    RemoveDirectoryA(note.c_str());
}

// Cancel at the restart prompt: nothing restarts and no restart program is written; the original
// library waits for the restart the user makes later.
TEST(RestartPrompt, CancelLeavesTheReplacementForALaterRestart) {
    PendingOperationsGuard pending;
    Sandbox box;
    UpgradedProduct product(box);
    ASSERT_TRUE(product.Install());
    std::string restartProgram = WindowsDirectory() + "_MSRSTRT.EXE";
    DeleteFileA(restartProgram.c_str());
    HeldFile held;
    ASSERT_TRUE(held.Hold(product.LibraryPath()));
    Process &holder = held.holder;
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());

    Process program;
    ASSERT_TRUE(program.Start(exe, "/A /R " + product.install.LogPath(), box.Dir()));
    HWND prompt = WaitForMessageBox(program.Id());
    ASSERT_NE(prompt, nullptr) << "no restart prompt";
    EXPECT_EQ(MessageBoxText(prompt), "This uninstall must reboot your computer to replace files that were in-use. "
                                      "Press the OK button to reboot your computer.");
    EXPECT_EQ(WindowText(prompt), "Uninstall");
    ASSERT_TRUE(AnswerMessageBox(prompt, IDCANCEL));
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(kWaitMs, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(holder.WaitExit(0, nullptr)) << "the session ended although the user cancelled";
    EXPECT_FALSE(PathExists(restartProgram)) << "a restart program was written";
    TerminateProcess(holder.Handle(), 0);  // the library can be read once nobody holds it
    ASSERT_TRUE(holder.WaitExit(kWaitMs, nullptr));
    EXPECT_EQ(product.Library(), "library 2") << "the library in use changed before any restart";
    EXPECT_FALSE(PendingReplacementOf(PendingFileOperations(), product.LibraryPath()).empty())
        << "no replacement of the library waits for the restart";
}
