// The uninstall driver in-process over records made by hand: the progress counters, the cancel
// flag between phases, custom mode without rollback, and what becomes of the log. No window exists,
// so the status lines and the service pause do not wait.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/runstate.h"
#include "engine_sandbox.h"
#include "helper_process.h"
#include "system_lock.h"
#include "base/text.h"
#include "log/model.h"
#include "test_folder.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "uninstall/driver.h"

namespace {

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Read(const std::string &path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(absent)";
    char data[4096];
    DWORD got = 0;
    bool ok = ReadFile(file, data, sizeof data, &got, nullptr);
    CloseHandle(file);
    return ok ? std::string(data, got) : "(unreadable)";
}

// The item model, the run state and the wizard state of one driver run, put back at scope end.
class DriverRun {
public:
    DriverRun(int32_t method, int32_t rollback, uint16_t sections) {
        saved_ = runState;
        savedWizard_ = wizardState;
        EXPECT_TRUE(AllocateItemModel());
        wizardState.method = method;
        runState.rollback = rollback;
        runState.cancelled = 0;
        runState.silent = 1;
        runState.wizardWindow = nullptr;
        runState.mainWindow = nullptr;
        readerResults.sectionCount = sections;
        readerResults.lastSectionOffset = 0;
        progressState = ProgressState{};
    }
    ~DriverRun() {
        FreeItemModel();
        runState = saved_;
        wizardState = savedWizard_;
    }

    FileItem *PrivateFile(const std::string &path, InstallIndex copy, const std::string &backup = "",
                          InstallIndex backupIndex = 0) {
        FileItem *item = AppendItem(PrivateFileList);
        CopyText(item->path, path);
        CopyText(item->backupPath, backup);
        item->removeByDefault = 1;
        item->copyIndex = copy;
        item->backupIndex = backupIndex ? backupIndex : copy;
        return item;
    }
    DirectoryItem *Directory(const std::string &path, InstallIndex index) {
        DirectoryItem *item = AppendItem(DirectoryList);
        CopyText(item->path, path + "\\");
        item->index = index;
        return item;
    }

private:
    RunState saved_;
    WizardState savedWizard_;
};

}  // namespace

TEST(UninstallDriver, EmptyListsOnlyDeleteTheLog) {
    TestFolder folder("DriverEmpty");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "***  Installation\r\nTitle: T\r\n"));
    DriverRun run(METHOD_AUTOMATIC, 0, 1);
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_FALSE(Exists(folder.Path("INSTALL.LOG")));
    EXPECT_EQ(progressState.total, 1);
    EXPECT_EQ(progressState.done, 0);
    EXPECT_EQ(progressState.progressMode, 1);
}

// Custom mode: unselected records are skipped, yet every record reached is counted.
TEST(UninstallDriver, CountsEveryRecordReachedEvenWhenNotChosen) {
    TestFolder folder("DriverCounts");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "log") && folder.Write("A.DAT", "a"));
    ASSERT_TRUE(CreateDirectoryA(folder.Path("SUB").c_str(), nullptr));
    DriverRun run(METHOD_CUSTOM, 0, 1);
    for (const char *name : {"KorvelNoSuchServiceOne", "KorvelNoSuchServiceTwo"}) {
        ServiceItem *service = AppendItem(ServiceList);
        CopyText(service->name, name);
        service->index = 1;
    }
    run.PrivateFile(folder.Path("A.DAT"), 1);
    run.Directory(folder.Path("SUB"), 1);
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(progressState.total, 4);
    EXPECT_EQ(progressState.done, 4) << "services, the file and the directory each count once";
    EXPECT_TRUE(Exists(folder.Path("A.DAT"))) << "not selected";
    EXPECT_TRUE(Exists(folder.Path("SUB"))) << "not selected";
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), "log") << "custom mode keeps the log";
}

// Custom mode with rollback set: an ordinary custom uninstall, no backup is put back.
TEST(UninstallDriver, CustomModeNeverRollsBack) {
    TestFolder folder("DriverCustomRollback");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "***  one\r\n***  two\r\n"));
    ASSERT_TRUE(folder.Write("A.DLL", "new") && folder.Write("A.BAK", "old"));
    DriverRun run(METHOD_CUSTOM, 1, 2);
    readerResults.lastSectionOffset = 11;
    run.PrivateFile(folder.Path("A.DLL"), 2, folder.Path("A.BAK"), 2)->selected = 1;
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(runState.rollback, 0);
    EXPECT_FALSE(Exists(folder.Path("A.DLL"))) << "removed, not restored";
    EXPECT_EQ(Read(folder.Path("A.BAK")), "old");
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), "***  one\r\n***  two\r\n");
}

// A rollback cuts the log at the byte where the last installation began; only that one is undone.
TEST(UninstallDriver, RollbackCutsTheLogAndUndoesOnlyTheLastSection) {
    TestFolder folder("DriverRollback");
    const std::string first = "***  one\r\nTitle: T\r\nFile Copy: x\r\n";
    ASSERT_TRUE(folder.Write("INSTALL.LOG", first + "***  two\r\nTitle: T\r\n"));
    ASSERT_TRUE(folder.Write("OLD.DAT", "1") && folder.Write("NEW.DAT", "2") && folder.Write("R.DAT", "v2") &&
                folder.Write("R.BAK", "v1"));
    ASSERT_TRUE(CreateDirectoryA(folder.Path("NEWDIR").c_str(), nullptr));
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    readerResults.lastSectionOffset = static_cast<int32_t>(first.size());
    run.PrivateFile(folder.Path("OLD.DAT"), 1);
    run.PrivateFile(folder.Path("NEW.DAT"), 2);
    run.PrivateFile(folder.Path("R.DAT"), 2, folder.Path("R.BAK"), 2)->removeByDefault = 0;
    run.Directory(folder.Path("NEWDIR"), 2);
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(Read(folder.Path("OLD.DAT")), "1") << "the first installation stays";
    EXPECT_FALSE(Exists(folder.Path("NEW.DAT")));
    EXPECT_EQ(Read(folder.Path("R.DAT")), "v1") << "the backup is put back";
    EXPECT_FALSE(Exists(folder.Path("NEWDIR")));
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), first);
    EXPECT_EQ(progressState.done, progressState.total);
}

// A cut at or past the log's end (the log changed since it was read) leaves the log alone.
TEST(UninstallDriver, RollbackNeverLengthensTheLog) {
    TestFolder folder("DriverRollbackShortLog");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "short"));
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    readerResults.lastSectionOffset = 400;
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), "short");
}

// Cancelled before the first phase: the phases that never test the flag still run (edited files are
// restored in a rollback), every cancel-tested one does nothing, and the log stays whole.
TEST(UninstallDriver, CancelledRunStillRestoresEditedFilesAndKeepsTheLog) {
    TestFolder folder("DriverCancelled");
    const std::string log = "***  one\r\n***  two\r\n";
    ASSERT_TRUE(folder.Write("INSTALL.LOG", log));
    ASSERT_TRUE(folder.Write("CONFIG.SYS", "edited") && folder.Write("CONFIG.BAK", "original") &&
                folder.Write("NEW.DAT", "2"));
    ASSERT_TRUE(CreateDirectoryA(folder.Path("NEWDIR").c_str(), nullptr));
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    readerResults.lastSectionOffset = 10;
    runState.cancelled = 1;
    EditedFileItem *edited = AppendItem(EditedFileList);
    CopyText(edited->path, folder.Path("CONFIG.SYS"));
    CopyText(edited->backupPath, folder.Path("CONFIG.BAK"));
    edited->index = 2;
    run.PrivateFile(folder.Path("NEW.DAT"), 2);
    run.Directory(folder.Path("NEWDIR"), 2);
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(Read(folder.Path("CONFIG.SYS")), "original");
    EXPECT_TRUE(Exists(folder.Path("NEW.DAT")));
    EXPECT_TRUE(Exists(folder.Path("NEWDIR")));
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), log) << "a partly undone installation keeps its records";
    EXPECT_EQ(progressState.done, 0);
}

// A program whose path keeps a blank (here in a command line too long for short names) is started
// by its whole path: CreateProcessA would otherwise start the "My.exe" planted before the blank.
TEST(UninstallDriver, ProgramPathWithABlankIsQuoted) {
    helpers::SystemLock lock;
    ASSERT_TRUE(lock.Acquire("selfreg")) << "another test keeps the fixtures' records";
    const std::string root = "C:\\kutest-driver-programs";
    sandbox::RemoveTree(root);
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr) && CreateDirectoryA((root + "\\My Tools").c_str(), nullptr));
    // The program records its command line; the planted one records nothing.
    ASSERT_TRUE(CopyFileA(helpers::BesideTests("selfreg_server.exe").c_str(), (root + "\\My Tools\\tool.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(helpers::BesideTests("hold_file.exe").c_str(), (root + "\\My.exe").c_str(), FALSE));
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\kutest-selfreg");
    std::string program = root + "\\My Tools\\tool.exe";
    std::string command = program + " " + std::string(257 - program.size() - 14, 'a') + " /UNREGSERVER";
    ASSERT_EQ(command.size(), 257u);

    TestFolder folder("DriverPrograms");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "log"));
    {
        DriverRun run(METHOD_AUTOMATIC, 0, 1);
        ProgramItem *item = AppendItem(ProgramList);
        CopyText(item->program, command);
        item->index = 1;
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    }
    HKEY key;
    char calls[2048] = "";
    DWORD size = sizeof calls - 1;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\kutest-selfreg", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, "Calls", nullptr, nullptr, reinterpret_cast<BYTE *>(calls), &size);
        RegCloseKey(key);
    }
    EXPECT_EQ(std::string(calls).find("server unregister cmd=\"" + program + "\" "), 0u) << calls;
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\kutest-selfreg");
    sandbox::RemoveTree(root);
}

// An INI entry that cannot be written back (here a file another program reads and lets nobody
// write) leaves its file as it was and keeps the log, in an uninstall and in a rollback alike, so
// that a later run can finish the job.
TEST(UninstallDriver, IniEntryLeftUndoneKeepsTheLog) {
    const std::string log = "***  one\r\n***  two\r\n";
    const std::string before = "[Paths]\r\nHome=C:\\New\r\n[Other]\r\nKept=1\r\n";
    for (int32_t rollback : {0, 1}) {
        TestFolder folder("DriverIniUndone");
        ASSERT_TRUE(folder.Write("INSTALL.LOG", log) && folder.Write("APP.INI", before));
        helpers::HelperProcess holder;
        ASSERT_TRUE(holder.Start("hold_file.exe", folder.Path("APP.INI") + " share-read"));
        {
            DriverRun run(METHOD_AUTOMATIC, rollback, 2);
            readerResults.lastSectionOffset = 10;
            IniEditItem *item = AppendItem(IniEditList);
            CopyText(item->file, folder.Path("APP.INI"));
            CopyText(item->section, "Paths");
            CopyText(item->key, "Home");
            CopyText(item->oldValue, "C:\\Old and longer");
            CopyText(item->rollbackValue, "C:\\Old and longer");
            item->index = 2;
            PerformUninstall(folder.Path("INSTALL.LOG").c_str());
        }
        holder.End();
        EXPECT_EQ(Read(folder.Path("APP.INI")), before) << "rollback " << rollback;
        EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), log) << "rollback " << rollback;
    }
}
