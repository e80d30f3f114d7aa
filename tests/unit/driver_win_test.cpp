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
#include "log/reader.h"
#include "base/text.h"
#include "engine/replace.h"
#include "log/model.h"
#include "test_folder.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "uninstall/driver.h"
#include "uninstall/lowered.h"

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
    FileItem *SystemFile(const std::string &path, InstallIndex copy, const std::string &backup) {
        FileItem *item = AppendItem(SystemFileList);
        CopyText(item->path, path);
        CopyText(item->backupPath, backup);
        item->copyIndex = copy;
        item->backupIndex = copy;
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

// A file held open without sharing, as another program holds it, until scope end.
struct HeldOpen {
    HANDLE handle;
    explicit HeldOpen(const std::string &path)
        : handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() { Release(); }
    void Release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

// The SharedDLLs counter of one file, removed at scope end.
struct SharedCount {
    std::string path;
    SharedCount(const std::string &file, DWORD count) : path(file) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
            return;
        RegSetValueExA(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
        RegCloseKey(key);
    }
    ~SharedCount() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_ALL_ACCESS, &key)) return;
        RegDeleteValueA(key, path.c_str());
        RegCloseKey(key);
    }
    DWORD Count() const {
        DWORD count = 0, size = sizeof count;
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_QUERY_VALUE, &key)) return 0;
        if (RegQueryValueExA(key, path.c_str(), nullptr, nullptr, reinterpret_cast<BYTE *>(&count), &size)) count = 0;
        RegCloseKey(key);
        return count;
    }
};

// The names of the staged and replacement copies (~QXU*.TMP) left in a folder.
std::string StagedCopiesIn(const std::string &folder) {
    std::string names;
    for (std::string pattern : {std::string("*") + kStagedSuffix, std::string("~QXU*.TMP")}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do names += std::string(found.cFileName) + " ";
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return names;
}

DWORD SizeOf(const std::string &path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

bool Write(const std::string &path, const std::string &bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// A two-section log in dir (ending with a backslash) whose rollback puts back R.DLL (private,
// counted as shared) and S.DLL (system) and removes NEW.DAT, which only the upgrade brought.
struct UpgradeRollback {
    const std::string dir;
    const std::string first = "***  one\r\nTitle: T\r\n";
    explicit UpgradeRollback(const std::string &folder) : dir(folder) {}
    std::string Path(const char *name) const { return dir + name; }
    // R.BAK is made unless it is there already.
    bool Install() const {
        return Write(Path("INSTALL.LOG"), first + "***  two\r\nTitle: T\r\n") && Write(Path("R.DLL"), "v2") &&
               (Exists(Path("R.BAK")) || Write(Path("R.BAK"), "v1")) && Write(Path("S.DLL"), "s2") &&
               Write(Path("S.BAK"), "s1") && Write(Path("NEW.DAT"), "2");
    }
    // The records of the log, in a run of their own.
    void Records(DriverRun &run) const {
        readerResults.lastSectionOffset = static_cast<int32_t>(first.size());
        FileItem *r = run.PrivateFile(Path("R.DLL"), 2, Path("R.BAK"), 2);
        r->removeByDefault = 0;
        r->sharedCountIndex = 2;
        run.SystemFile(Path("S.DLL"), 2, Path("S.BAK"));
        run.PrivateFile(Path("NEW.DAT"), 2);
    }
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

// A rollback whose edited file cannot be put back (its backup held open by another program, so it
// cannot be copied): the file stays as the installation left it, the backup stays, and the log is
// kept whole, since the record a later run needs to put the file back is in the section a cut drops.
TEST(UninstallDriver, EditedFileNotPutBackKeepsTheLogWhole) {
    TestFolder folder("DriverEditedHeld");
    const std::string log = "***  one\r\nTitle: T\r\n***  two\r\nTitle: T\r\nFile Edit: x\r\n";
    ASSERT_TRUE(folder.Write("INSTALL.LOG", log));
    ASSERT_TRUE(folder.Write("CONFIG.SYS", "edited") && folder.Write("CONFIG.BAK", "original") &&
                folder.Write("NEW.DAT", "2"));
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    readerResults.lastSectionOffset = 20;
    EditedFileItem *edited = AppendItem(EditedFileList);
    CopyText(edited->path, folder.Path("CONFIG.SYS"));
    CopyText(edited->backupPath, folder.Path("CONFIG.BAK"));
    edited->index = 2;
    run.PrivateFile(folder.Path("NEW.DAT"), 2);
    {
        HeldOpen backup(folder.Path("CONFIG.BAK"));
        ASSERT_NE(backup.handle, INVALID_HANDLE_VALUE) << GetLastError();
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    }
    EXPECT_EQ(runState.recordLeftUndone, 1) << "the edited file was not put back";
    EXPECT_EQ(Read(folder.Path("CONFIG.SYS")), "edited");
    EXPECT_EQ(Read(folder.Path("CONFIG.BAK")), "original") << "the only way back must stay";
    EXPECT_FALSE(Exists(folder.Path("NEW.DAT"))) << "the other records are still dealt with";
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), log) << "the log was cut with its edited file not put back";
}

// An automatic uninstall removes a system file only when it was selected: one the log marks for
// removal like any private file stays, since other programs may use it too.
TEST(UninstallDriver, SystemFileGoesOnlyWhenSelected) {
    for (int32_t selected : {0, 1}) {
        TestFolder folder("DriverSystemFile");
        ASSERT_TRUE(folder.Write("INSTALL.LOG", "***  one\r\nTitle: T\r\n"));
        ASSERT_TRUE(folder.Write("S.DLL", "s") && folder.Write("OWN.DAT", "o"));
        DriverRun run(METHOD_AUTOMATIC, 0, 1);
        FileItem *system = run.SystemFile(folder.Path("S.DLL"), 1, "");
        system->removeByDefault = 1;
        system->selected = selected;
        run.PrivateFile(folder.Path("OWN.DAT"), 1);
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
        EXPECT_EQ(Exists(folder.Path("S.DLL")), selected == 0) << "selected " << selected;
        EXPECT_FALSE(Exists(folder.Path("OWN.DAT"))) << "selected " << selected;
        EXPECT_FALSE(Exists(folder.Path("INSTALL.LOG"))) << "selected " << selected << ": a kept system file is dealt with";
    }
}

namespace {

// What the self-registration fixtures recorded of their calls.
std::string SelfRegCallsRecorded() {
    HKEY key;
    char calls[4096] = "";
    DWORD size = sizeof calls - 1;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\kutest-selfreg", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, "Calls", nullptr, nullptr, reinterpret_cast<BYTE *>(calls), &size);
        RegCloseKey(key);
    }
    return calls;
}

size_t Occurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
    return count;
}

}  // namespace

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
    const std::string calls = SelfRegCallsRecorded();
    EXPECT_EQ(calls.find("server unregister cmd=\"" + program + "\" "), 0u) << calls;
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

// A rollback that could not cut its log (held by another program here; a kill before the cut does
// the same) has put the files back and deleted their backups. Run again, it leaves those files as
// they are (removing them first would leave nothing) and does not lower their counters a second time.
TEST(UninstallDriver, RollbackRunAgainKeepsWhatTheFirstRunPutBack) {
    TestFolder folder("DriverRollbackAgain");
    UpgradeRollback product(folder.Path(""));
    ASSERT_TRUE(product.Install());
    SharedCount counter(folder.Path("R.DLL"), 3);
    {
        DriverRun run(METHOD_AUTOMATIC, 1, 2);
        runState.newShell = 1;
        product.Records(run);
        HeldOpen log(folder.Path("INSTALL.LOG"));
        ASSERT_NE(log.handle, INVALID_HANDLE_VALUE) << GetLastError();
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    }
    ASSERT_EQ(Read(folder.Path("R.DLL")), "v1");
    ASSERT_EQ(Read(folder.Path("S.DLL")), "s1");
    ASSERT_FALSE(Exists(folder.Path("R.BAK")) || Exists(folder.Path("S.BAK")));
    ASSERT_EQ(counter.Count(), 2u);
    ASSERT_EQ(Read(folder.Path("INSTALL.LOG")).size(), product.first.size() + 20) << "the log was cut";

    DriverRun again(METHOD_AUTOMATIC, 1, 2);
    runState.newShell = 1;
    product.Records(again);
    PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(Read(folder.Path("R.DLL")), "v1") << "a file put back was removed again";
    EXPECT_EQ(Read(folder.Path("S.DLL")), "s1") << "a system file put back was removed again";
    EXPECT_EQ(counter.Count(), 2u) << "the counter was lowered a second time";
    EXPECT_FALSE(Exists(folder.Path("NEW.DAT")));
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), product.first);
}

// A backup that cannot be copied back (held open here; a full drive in FullDrive below): the
// installed file and its backup stay, no staged copy is left, the other records are dealt with, and
// the log is not cut, so that a later run can still put the file back.
TEST(UninstallDriver, BackupThatCannotBeCopiedKeepsTheFileAndTheLog) {
    TestFolder folder("DriverRollbackCopyFails");
    UpgradeRollback product(folder.Path(""));
    ASSERT_TRUE(product.Install());
    const std::string log = Read(folder.Path("INSTALL.LOG"));
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    product.Records(run);
    {
        HeldOpen backup(folder.Path("R.BAK"));
        ASSERT_NE(backup.handle, INVALID_HANDLE_VALUE) << GetLastError();
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
    }
    EXPECT_EQ(Read(folder.Path("R.DLL")), "v2") << "the installed file must stay";
    EXPECT_EQ(Read(folder.Path("R.BAK")), "v1") << "the backup must stay";
    EXPECT_EQ(StagedCopiesIn(folder.Path("")), "") << "staged copies left";
    EXPECT_EQ(Read(folder.Path("S.DLL")), "s1") << "the other backup is put back";
    EXPECT_FALSE(Exists(folder.Path("NEW.DAT")));
    EXPECT_EQ(Read(folder.Path("INSTALL.LOG")), log) << "the log was cut with a file not put back";
}

// A drive that fills up part-way through the copy of a backup. helpers/full_drive.sh runs this under
// a file size limit, past which every write fails as on a full drive, and names in KU_FULL_DRIVE a
// folder where it made R.BAK, a backup bigger than the limit.
TEST(FullDrive, RollbackKeepsTheInstalledFileTheBackupAndTheLog) {
    char dir[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("KU_FULL_DRIVE", dir, sizeof dir);
    if (n == 0 || n >= sizeof dir) GTEST_SKIP() << "runs under helpers/full_drive.sh";
    UpgradeRollback product(std::string(dir) + "\\");
    const std::string probe = product.Path("PROBE.DAT");
    bool limited = !Write(probe, std::string(3 << 20, 'p'));
    DeleteFileA(probe.c_str());
    ASSERT_TRUE(limited) << "a 3 MB file could be written: no file size limit in effect";
    const DWORD backupSize = SizeOf(product.Path("R.BAK"));
    ASSERT_GE(backupSize, 3u << 20) << "no backup bigger than the limit";
    ASSERT_TRUE(product.Install());
    const std::string log = Read(product.Path("INSTALL.LOG"));
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    product.Records(run);
    PerformUninstall(product.Path("INSTALL.LOG").c_str());
    EXPECT_EQ(Read(product.Path("R.DLL")), "v2") << "the installed file must stay";
    EXPECT_EQ(SizeOf(product.Path("R.BAK")), backupSize) << "the backup must stay whole";
    EXPECT_EQ(StagedCopiesIn(product.dir), "") << "the part-written copy stays";
    EXPECT_EQ(Read(product.Path("S.DLL")), "s1") << "the small backup is put back";
    EXPECT_EQ(Read(product.Path("INSTALL.LOG")), log) << "the log was cut with a file not put back";
}

// A private file whose counter another program shares (3) and one whose counter runs out (1; a
// silent run keeps the file): the counters decide before any file goes. A run stopped after that
// (here a Cancel, which the counter phases do not test) and started again must not lower them again.
struct CountedProduct {
    TestFolder folder{"DriverCounted"};
    SharedCount shared{folder.Path("SHARED.DLL"), 3};
    SharedCount last{folder.Path("LAST.DLL"), 1};
    std::string Log() const { return folder.Path("INSTALL.LOG"); }
    std::string Note() const { return Log() + ".~kc"; }
    bool Install() const {
        return folder.Write("INSTALL.LOG", "***  one\r\nTitle: T\r\n") && folder.Write("SHARED.DLL", "s") &&
               folder.Write("LAST.DLL", "l") && folder.Write("OWN.DAT", "o");
    }
    void Run(bool cancelled) const {
        DriverRun run(METHOD_AUTOMATIC, 0, 1);
        runState.newShell = 1;
        runState.cancelled = cancelled ? 1 : 0;
        runState.recordLeftUndone = 0;
        for (const char *name : {"SHARED.DLL", "LAST.DLL", "OWN.DAT"})
            run.PrivateFile(folder.Path(name), 1)->sharedCountIndex = 1;
        PerformUninstall(Log().c_str());
        recordLeftUndone = runState.recordLeftUndone;
    }
    mutable int32_t recordLeftUndone = 0;
};

TEST(UninstallDriver, RunAgainAfterTheCountersKeepsTheirOutcome) {
    CountedProduct product;
    ASSERT_TRUE(product.Install());
    product.Run(true);
    ASSERT_EQ(product.shared.Count(), 2u);
    ASSERT_EQ(product.last.Count(), 0u) << "a counter that ran out is removed";
    ASSERT_TRUE(Exists(product.Log()) && Exists(product.Note()));
    ASSERT_TRUE(Exists(product.folder.Path("OWN.DAT"))) << "the cancelled run removed a file";

    product.Run(false);
    EXPECT_EQ(product.shared.Count(), 2u) << "lowered a second time";
    EXPECT_EQ(Read(product.folder.Path("SHARED.DLL")), "s") << "a file other programs use was removed";
    EXPECT_EQ(Read(product.folder.Path("LAST.DLL")), "l") << "a file the first run kept was removed";
    EXPECT_FALSE(Exists(product.folder.Path("OWN.DAT")));
    EXPECT_FALSE(Exists(product.Log()));
    EXPECT_FALSE(Exists(product.Note())) << "the note outlived its log";
}

// A note begun for another log (an earlier installation's, or the log before it grew) says nothing
// about this one; a note that cannot be written keeps every counter, its file and the log.
TEST(UninstallDriver, CountersFollowOnlyTheirOwnLogsNote) {
    const struct Case {
        const char *context;
        bool noteIsAFolder;
        DWORD shared;        // SHARED.DLL's counter afterwards
        bool sharedStays, lastStays, logStays;
        int32_t recordLeftUndone;
    } cases[] = {
        {"a stale note", false, 2, true, true, false, 0},
        {"a note that cannot be written", true, 3, true, true, true, 1},
    };
    for (const Case &c : cases) {
        CountedProduct product;
        ASSERT_TRUE(product.Install());
        if (c.noteIsAFolder) ASSERT_TRUE(CreateDirectoryA(product.Note().c_str(), nullptr));
        else ASSERT_TRUE(Write(product.Note(), "1 2 3\r\n1 " + product.folder.Path("SHARED.DLL") + "\r\n"));
        product.Run(false);
        EXPECT_EQ(product.shared.Count(), c.shared) << c.context;
        EXPECT_EQ(product.last.Count(), c.noteIsAFolder ? 1u : 0u) << c.context;
        EXPECT_EQ(Exists(product.folder.Path("SHARED.DLL")), c.sharedStays) << c.context;
        EXPECT_EQ(Exists(product.folder.Path("LAST.DLL")), c.lastStays) << c.context;
        EXPECT_FALSE(Exists(product.folder.Path("OWN.DAT"))) << c.context;
        EXPECT_EQ(Exists(product.Log()), c.logStays) << c.context;
        EXPECT_EQ(product.recordLeftUndone, c.recordLeftUndone) << c.context;
        if (c.noteIsAFolder) RemoveDirectoryA(product.Note().c_str());
    }
}

// The log lies in a folder the uninstall removes: the folder still goes, once the log has gone at
// the end of the walk, as an empty folder and as a tree the installation made.
TEST(UninstallDriver, FolderThatHeldTheLogGoesAfterIt) {
    for (bool tree : {false, true}) {
        TestFolder folder("DriverLogFolder");
        ASSERT_TRUE(CreateDirectoryA(folder.Path("APP").c_str(), nullptr));
        ASSERT_TRUE(folder.Write("APP\\INSTALL.LOG", "***  one\r\nTitle: T\r\n") && folder.Write("APP\\A.DAT", "a"));
        DriverRun run(METHOD_AUTOMATIC, 0, 1);
        run.PrivateFile(folder.Path("APP\\A.DAT"), 1);
        run.Directory(folder.Path("APP"), 1)->treeIndex = tree ? 1 : 0;
        PerformUninstall(folder.Path("APP\\INSTALL.LOG").c_str());
        EXPECT_FALSE(Exists(folder.Path("APP\\INSTALL.LOG"))) << "tree " << tree;
        EXPECT_FALSE(Exists(folder.Path("APP"))) << "tree " << tree;
    }
}

// The database engine's use count is lowered in its own phase, which a Cancel does not stop: a run
// cancelled after it and started again must not lower it a second time, or the engine's
// registration would go while another product still uses it.
TEST(UninstallDriver, EngineUseCountIsLoweredOncePerLog) {
    constexpr char kEngineKey[] = "Software\\Borland\\Database Engine";
    TestFolder folder("DriverEngine");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "***  one\r\nTitle: T\r\n"));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEngineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "UseCount", 0, REG_SZ, reinterpret_cast<const BYTE *>("3"), 2), ERROR_SUCCESS);
    auto useCount = [&] {
        char text[16] = "";
        DWORD size = sizeof text;
        RegQueryValueExA(key, "UseCount", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size);
        return std::string(text);
    };
    for (bool cancelled : {true, false}) {
        DriverRun run(METHOD_AUTOMATIC, 0, 1);
        runState.cancelled = cancelled ? 1 : 0;
        subSystem.name = static_cast<char *>(malloc(8));
        CopyText(subSystem.name, 8, "BDE");
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
        EXPECT_EQ(useCount(), "2") << (cancelled ? "the cancelled run" : "the run started again");
        EXPECT_EQ(Exists(folder.Path("INSTALL.LOG")), cancelled);
    }
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEngineKey);
    HKEY parent;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Borland", 0, KEY_READ, &parent) != ERROR_SUCCESS) return;
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(parent);
    if (subkeys == 0 && values == 0) RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Borland");
}


// A program the log asks to run is run once per log: a custom run keeps the log, and the run after
// it on the same log does not start the program again; the same command at another place in the
// log is another program run.
TEST(UninstallDriver, ProgramRunsOncePerLog) {
    helpers::SystemLock lock;
    ASSERT_TRUE(lock.Acquire("selfreg")) << "another test keeps the fixtures' records";
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\kutest-selfreg");
    TestFolder folder("DriverProgramOnce");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "***  one\r\nTitle: T\r\n"));
    const std::string command = helpers::BesideTests("selfreg_server.exe") + " /UNREGSERVER";
    for (int32_t method : {METHOD_CUSTOM, METHOD_AUTOMATIC}) {
        DriverRun run(method, 0, 1);
        for (int n = 0; n < 2; n++) {
            ProgramItem *item = AppendItem(ProgramList);
            CopyText(item->program, command);
            item->index = 1;
            item->selected = 1;
        }
        PerformUninstall(folder.Path("INSTALL.LOG").c_str());
        if (method == METHOD_CUSTOM) {
            ASSERT_TRUE(Exists(folder.Path("INSTALL.LOG"))) << "custom mode keeps the log";
        }
    }
    EXPECT_EQ(Occurrences(SelfRegCallsRecorded(), "server unregister"), 2u) << SelfRegCallsRecorded();
    EXPECT_FALSE(Exists(folder.Path("INSTALL.LOG")));
    EXPECT_FALSE(Exists(folder.Path("INSTALL.LOG.~kc"))) << "the note outlived its log";
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\kutest-selfreg");
}

// A rollback stopped after it cut the log (here: its note left as a kill leaves it) and started
// again rolls back nothing more: the first installation and the cut log stay. Any other run on the
// cut log is an ordinary one.
TEST(UninstallDriver, RollbackStoppedAfterItsCutRollsBackNothingMore) {
    for (int32_t again : {1, 0}) {
        TestFolder folder("DriverRollbackCut");
        const std::string first = "***  one\r\nTitle: T\r\nFile Copy: x\r\n";
        const std::string log = folder.Path("INSTALL.LOG");  // the driver keeps the path to the end
        const std::string note = log + ".~kc";
        ASSERT_TRUE(folder.Write("INSTALL.LOG", first + "***  two\r\nTitle: T\r\n"));
        ASSERT_TRUE(folder.Write("OLD.DAT", "1") && folder.Write("NEW.DAT", "2"));
        std::string left;
        {
            DriverRun run(METHOD_AUTOMATIC, 1, 2);
            readerResults.lastSectionOffset = static_cast<int32_t>(first.size());
            run.PrivateFile(folder.Path("OLD.DAT"), 1);
            run.PrivateFile(folder.Path("NEW.DAT"), 2);
            RunUninstallPhases(log.c_str());
            SettleInstallLog();
            // What a kill here would leave, read beside the run that holds it.
            HANDLE held = CreateFileA(note.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            char data[512];
            DWORD got = 0;
            ASSERT_TRUE(ReadFile(held, data, sizeof data, &got, nullptr));
            CloseHandle(held);
            left.assign(data, got);
            EXPECT_NE(left.find("C rollback\r\n"), std::string::npos) << left;
            CloseLoweredCounters();
            EXPECT_FALSE(Exists(note)) << "a rollback that reaches its end leaves no note";
        }
        ASSERT_EQ(Read(folder.Path("INSTALL.LOG")), first);
        ASSERT_FALSE(Exists(folder.Path("NEW.DAT")));
        ASSERT_TRUE(folder.Write("INSTALL.LOG.~kc", left));
        {
            DriverRun run(METHOD_AUTOMATIC, again, 1);
            readerResults.lastSectionOffset = 0;
            run.PrivateFile(folder.Path("OLD.DAT"), 1);
            PerformUninstall(log.c_str());
        }
        EXPECT_EQ(Exists(folder.Path("OLD.DAT")), again == 1) << "rollback again " << again;
        EXPECT_EQ(Exists(folder.Path("INSTALL.LOG")), again == 1) << "rollback again " << again;
        EXPECT_FALSE(Exists(note)) << "rollback again " << again;
    }
}

// A backup put back that cannot be deleted (held open here; a kill after the put-back leaves the
// same): the run keeps its log, and the run after it, with the restored file changed by its user
// meanwhile, keeps that change and deletes the backup instead of putting it back a second time.
TEST(UninstallDriver, BackupPutBackOnceWhenItCouldNotBeDeleted) {
    TestFolder folder("DriverRollbackBackupStays");
    UpgradeRollback product(folder.Path(""));
    ASSERT_TRUE(product.Install());
    const std::string log = folder.Path("INSTALL.LOG");
    {
        DriverRun run(METHOD_AUTOMATIC, 1, 2);
        product.Records(run);
        // Read by another program that lets it be read, not deleted.
        HANDLE backup = CreateFileA(folder.Path("R.BAK").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(backup, INVALID_HANDLE_VALUE) << GetLastError();
        HeldOpen logHeld(log);  // the log cannot be cut: a run stopped before the cut leaves the same
        PerformUninstall(log.c_str());
        CloseHandle(backup);
    }
    ASSERT_EQ(Read(folder.Path("R.DLL")), "v1");
    ASSERT_TRUE(Exists(folder.Path("R.BAK"))) << "the held backup stays";
    ASSERT_TRUE(folder.Write("R.DLL", "v1 and the user's change"));

    DriverRun again(METHOD_AUTOMATIC, 1, 2);
    product.Records(again);
    PerformUninstall(log.c_str());
    EXPECT_EQ(Read(folder.Path("R.DLL")), "v1 and the user's change") << "the backup was put back a second time";
    EXPECT_FALSE(Exists(folder.Path("R.BAK")));
    EXPECT_EQ(Read(log), product.first);
}

// A backup that is gone although no run noted that it put it back is missing: the rollback cannot
// be done for that file. The file stays as the upgrade left it, the rollback goes on with the
// others, and the log stays whole for it instead of being cut as if the rollback had succeeded.
TEST(UninstallDriver, MissingBackupLeavesItsFileAndTheLog) {
    TestFolder folder("DriverRollbackBackupMissing");
    UpgradeRollback product(folder.Path(""));
    ASSERT_TRUE(product.Install());
    ASSERT_TRUE(DeleteFileA(folder.Path("R.BAK").c_str()));
    const std::string log = folder.Path("INSTALL.LOG");
    const std::string whole = Read(log);
    runState.recordLeftUndone = 0;
    DriverRun run(METHOD_AUTOMATIC, 1, 2);
    product.Records(run);
    PerformUninstall(log.c_str());
    EXPECT_EQ(Read(folder.Path("R.DLL")), "v2") << "neither removed nor put back";
    EXPECT_EQ(Read(folder.Path("S.DLL")), "s1") << "the other backups are put back";
    EXPECT_FALSE(Exists(folder.Path("NEW.DAT")));
    EXPECT_EQ(runState.recordLeftUndone, 1);
    EXPECT_EQ(Read(log), whole) << "the log is not cut";
}

// A run stopped in the middle of an INI file's rewrite (a power cut: the file half written) left
// its copy of the file and word of it beside the log. The run after it puts the file back from
// that copy before it writes the entry again: the user's entries survive, the copy goes.
TEST(UninstallDriver, IniRewriteStoppedHalfWayIsMendedFromItsCopy) {
    TestFolder folder("DriverIniCopyLeft");
    const std::string log = folder.Path("INSTALL.LOG");
    const std::string ini = folder.Path("APP.INI");
    const std::string copy = folder.Path("~QXU0001.TMP");
    ASSERT_TRUE(folder.Write("INSTALL.LOG", "***  one\r\nTitle: T\r\n"));
    ASSERT_TRUE(folder.Write("~QXU0001.TMP", "[Options]\r\nColour=Blue\r\nOther=user's\r\n"));
    ASSERT_TRUE(folder.Write("APP.INI", "[Options]\r\nCol"));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(log.c_str(), GetFileExInfoStandard, &data));
    const std::string stamp = std::to_string(data.nFileSizeLow) + " " + std::to_string(data.ftLastWriteTime.dwHighDateTime) +
                              " " + std::to_string(data.ftLastWriteTime.dwLowDateTime);
    ASSERT_TRUE(folder.Write("INSTALL.LOG.~kc", stamp + "\r\nI " + copy + "|" + ini + "\r\n"));
    {
        DriverRun run(METHOD_AUTOMATIC, 0, 1);
        IniEditItem *item = AppendItem(IniEditList);
        CopyText(item->file, ini);
        CopyText(item->section, "Options");
        CopyText(item->key, "Colour");
        CopyText(item->oldValue, "Red");
        item->index = 1;
        PerformUninstall(log.c_str());
    }
    char value[64];
    GetPrivateProfileStringA("Options", "Colour", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "Red");
    GetPrivateProfileStringA("Options", "Other", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "user's") << "the half-written file was written on";
    EXPECT_FALSE(Exists(copy));
    EXPECT_FALSE(Exists(log));
}

// A section appended to the log between a stopped run and the next (the installation run again)
// leaves the note the log's: the counters the first run lowered are not lowered a second time.
TEST(UninstallDriver, CountersStayLoweredWhenTheLogGrows) {
    CountedProduct product;
    ASSERT_TRUE(product.Install());
    product.Run(true);
    ASSERT_EQ(product.shared.Count(), 2u);
    ASSERT_TRUE(Exists(product.Note()));
    HANDLE log = CreateFileA(product.Log().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(log, INVALID_HANDLE_VALUE);
    const char section[] = "***  two\r\nTitle: T\r\n";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(log, section, sizeof section - 1, &written, nullptr));
    CloseHandle(log);

    product.Run(false);
    EXPECT_EQ(product.shared.Count(), 2u) << "lowered a second time";
    EXPECT_EQ(Read(product.folder.Path("SHARED.DLL")), "s") << "a file other programs use was removed";
    EXPECT_FALSE(Exists(product.Log()));
    EXPECT_FALSE(Exists(product.Note()));
}
