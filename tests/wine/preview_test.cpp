// kuninst-log preview against the real thing: a product is installed, the preview says what a silent
// uninstall would do, then KUNINST.EXE /S does it, and every line of the preview is checked against
// the machine (what it said goes is gone, what it said stays is there) — and the preview itself
// changed nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "machine.h"
#include "product.h"
#include "test_service.h"

using namespace e2e;

namespace {

// Runs kuninst-log with the arguments and returns what it printed; code is its exit code.
// The output is read while the program runs and until it has ended, never up to the pipe's end: a
// program that Wine starts for the session on the way (the desktop's explorer) may inherit the
// pipe's writing end and keep it open for as long as the session lasts.
std::string RunKuninstLog(const std::string &arguments, DWORD *code) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::string();
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = "\"" + WindowsPath(KU_KUNINST_LOG_FILE) + "\" " + arguments;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return std::string();
    }
    std::string out;
    auto drain = [&] {
        DWORD available = 0, got = 0;
        char buffer[4096];
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
               ReadFile(readEnd, buffer, sizeof buffer < available ? sizeof buffer : available, &got, nullptr) &&
               got > 0)
            out.append(buffer, got);
    };
    DWORD waited = WAIT_TIMEOUT;
    for (DWORD ms = 0; waited == WAIT_TIMEOUT && ms < Scaled(30000); ms += 20) {
        drain();
        waited = WaitForSingleObject(process.hProcess, 20);
    }
    drain();
    CloseHandle(readEnd);
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, code)) *code = DWORD(-1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return out;
}

// One line of the preview: "  <action>: <item>" and maybe " (<why>)".
struct Said {
    std::string action, item, why;
};

std::vector<Said> ParsePreview(const std::string &text) {
    std::vector<Said> said;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("  ", 0) != 0) continue;
        size_t colon = line.find(": ", 2);
        if (colon == std::string::npos) continue;
        Said s{line.substr(2, colon - 2), line.substr(colon + 2), ""};
        if (!s.item.empty() && s.item.back() == ')') {
            size_t open = s.item.rfind(" (");
            if (open != std::string::npos) {
                s.why = s.item.substr(open + 2, s.item.size() - open - 3);
                s.item.resize(open);
            }
        }
        said.push_back(s);
    }
    return said;
}

// A product with files (one shared with another product, one installed over a file the user had),
// folders, a tree, INI files and entries, registry values, a key, a tree and a program to run; in
// two installations when upgraded.
struct PreviewProduct : InstalledProduct {
    SharedCounters counters;

    PreviewProduct(const Sandbox &sandbox, const std::string &name)
        : InstalledProduct(sandbox, "Software\\KorvelPreviewTest\\" + name, "Korvel Preview Test Installation") {}

    // The sandbox with the product's folder and its neighbours, the shared INI file entry by entry,
    // the test's registry key and the shared file's counter.
    MachineScope Scope() const {
        MachineScope scope;
        scope.folders = {SandboxFolder(box)};
        scope.iniFiles = {At("SHARED.INI")};
        scope.regKeys = {{HKEY_CURRENT_USER, regKey}};
        scope.sharedFiles = {At("APP\\SHARED.DLL")};
        return scope;
    }

    bool First() {
        return box.MakeDir("APP") &&
               WriteTextFile(At("SHARED.INI"), "[Shared]\r\nOwner=Nobody\r\nOther=user's\r\n[Mine]\r\nKeep=user's\r\n") &&
               WriteTextFile(At("APP\\NOTES.TXT"), "the user's") && WriteTextFile(At("APP\\OLD.DLL"), "user's old") &&
               SetRegText(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "Nobody") &&
               install.MakeDir(At("APP")) && install.CopyFile(At("APP\\APP.EXE"), "program") &&
               install.CopyFile(At("APP\\OLD.DLL"), "new", At("APP\\OLD.BAK")) &&
               install.CopyFile(At("APP\\SHARED.DLL"), "shared") && counters.Set(At("APP\\SHARED.DLL"), 3) &&
               install.MakeDir(At("APP\\DATA")) && install.CopyFile(At("APP\\DATA\\SAMPLE.DAT"), "sample") &&
               install.FileTree(At("APP\\TREE"), "T.DAT") &&
               install.NewIni(At("APP\\APP.INI"), "Options", "Colour", "Blue") &&
               install.ChangeIni(At("SHARED.INI"), "Shared", "Owner", "App", "Nobody") &&
               install.NewRegValue(HKEY_CURRENT_USER, regKey + "\\App", "Version", "1.0") &&
               install.ChangeRegValue(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "App", "Nobody") &&
               install.RegTree(HKEY_CURRENT_USER, regKey + "\\Tree");
    }

    // The upgrade: a new file, the program replaced with a backup, the shared value changed again.
    bool Upgrade() {
        install.Section("Korvel Preview Test Upgrade");
        return install.CopyFile(At("APP\\APP.EXE"), "program 2", At("APP\\APP.BAK")) &&
               install.CopyFile(At("APP\\NEW.DLL"), "new in 2") &&
               install.ChangeRegValue(HKEY_CURRENT_USER, regKey + "\\Shared", "Owner", "App 2", "App");
    }
};

// Every line about a file or folder of the sandbox, a registry key or an entry, against the machine.
// backups: the contents of the backup copies as they were before the run.
void ExpectMachineAsSaid(const std::vector<Said> &said, const PreviewProduct &p,
                         const std::map<std::string, std::string> &backups) {
    for (const Said &s : said) {
        SCOPED_TRACE(s.action + ": " + s.item + " (" + s.why + ")");
        const std::string &a = s.action;
        if (a == "remove file" && s.why.rfind("in use now", 0) == 0) {
            EXPECT_TRUE(PathExists(s.item)) << "a file in use is left in place";
        } else if (a == "remove file" || a == "delete INI file" || a == "delete install log" ||
                   a == "remove directory with everything in it") {
            EXPECT_FALSE(PathExists(s.item));
        } else if (a == "keep" && s.item.rfind(p.box.Dir(), 0) == 0) {
            EXPECT_TRUE(PathExists(s.item));
        } else if (a == "restore file") {
            size_t from = s.item.find(" from ");
            ASSERT_NE(from, std::string::npos);
            auto backup = backups.find(s.item.substr(from + 6));
            ASSERT_NE(backup, backups.end());
            EXPECT_EQ(ReadTextFile(s.item.substr(0, from)), backup->second);
        } else if (a == "delete registry tree" || a == "delete registry key if empty") {
            std::string key = s.item.substr(s.item.find('\\') + 1);
            EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, key));
        } else if (a == "delete registry value") {
            size_t name = s.item.find(" value \""), end = s.item.find("\", then");
            ASSERT_TRUE(name != std::string::npos && end != std::string::npos);
            std::string key = s.item.substr(s.item.find('\\') + 1, name - s.item.find('\\') - 1);
            bool present = true;
            RegText(HKEY_CURRENT_USER, key, s.item.substr(name + 8, end - name - 8), &present);
            EXPECT_FALSE(present);
        } else if (a == "write back registry value") {
            size_t name = s.item.find(" value \""), eq = s.item.find("\" = ");
            ASSERT_TRUE(name != std::string::npos && eq != std::string::npos);
            std::string key = s.item.substr(s.item.find('\\') + 1, name - s.item.find('\\') - 1);
            // The preview names the type and the data written: REG_SZ "text" for a string.
            EXPECT_EQ("REG_SZ \"" + RegText(HKEY_CURRENT_USER, key, s.item.substr(name + 8, eq - name - 8)) + "\"",
                      s.item.substr(eq + 4));
        } else if (a == "write back INI entry") {
            EXPECT_EQ(IniText(p.At("SHARED.INI"), "Shared", "Owner"), s.item.substr(s.item.rfind('=') + 1));
        }
    }
}

// The actions the preview named, one string each, so that a test can say which it expects.
std::map<std::string, std::string> ByItem(const std::vector<Said> &said) {
    std::map<std::string, std::string> items;
    for (const Said &s : said) items[s.item] = s.action;
    return items;
}

struct Previewed {
    std::string text;
    std::vector<Said> said;
    std::map<std::string, std::string> backups;  // what each backup it restores from holds now
};

Previewed PreviewAndCheckNothingChanged(const std::string &option, const PreviewProduct &p) {
    MachineWatch machine(p.Scope());
    DWORD code = 1;
    Previewed previewed;
    previewed.text = RunKuninstLog("preview " + option + " \"" + p.install.LogPath() + "\"", &code);
    EXPECT_EQ(code, 0u) << previewed.text;
    previewed.said = ParsePreview(previewed.text);
    for (const Said &s : previewed.said) {
        size_t from = s.item.find(" from ");
        if (from == std::string::npos) continue;
        std::string backup = s.item.substr(from + 6);
        previewed.backups[backup] = ReadTextFile(backup);
    }
    EXPECT_TRUE(machine.OnlyChanged({})) << "the preview changed the machine";
    return previewed;
}

void RunSilent(const Sandbox &box, const std::string &tail, DWORD expected = 0) {
    Process run;
    std::string exe = box.AddProgram();
    ASSERT_FALSE(exe.empty());
    ASSERT_TRUE(run.Start(exe, tail, box.Dir()));
    DWORD code = 1;
    ASSERT_TRUE(run.WaitExit(30000, &code));
    EXPECT_EQ(code, expected);
}

// Writes the note beside the log that a run stopped after it put path's backup back leaves: the
// log's size and time, then the action.
bool NotePutBackByAnEarlierRun(const std::string &log, const std::string &path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(log.c_str(), GetFileExInfoStandard, &data)) return false;
    std::string stamp = std::to_string(data.nFileSizeLow) + " " + std::to_string(data.ftLastWriteTime.dwHighDateTime) +
                        " " + std::to_string(data.ftLastWriteTime.dwLowDateTime);
    return WriteTextFile(log + ".~kc", stamp + "\r\nB " + path + "\r\n");
}

}  // namespace

TEST(Preview, AutomaticSaysWhatTheSilentUninstallDoes) {
    Sandbox box;
    PreviewProduct product(box, "Automatic");
    ASSERT_TRUE(product.First() && product.install.Save());
    // The test itself holds a file open without sharing: to the preview and the uninstall, a file
    // another program uses.
    HANDLE held = CreateFileA(product.At("APP\\DATA\\SAMPLE.DAT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    Previewed previewed = PreviewAndCheckNothingChanged("--automatic", product);
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(product.Scope());
    std::map<std::string, std::string> items = ByItem(previewed.said);
    SCOPED_TRACE(previewed.text);
    EXPECT_EQ(items[product.At("APP\\APP.EXE")], "remove file");
    EXPECT_EQ(items[product.At("APP\\OLD.DLL")], "keep") << "installed over the user's file: kept for a rollback";
    EXPECT_EQ(items[product.At("APP\\SHARED.DLL")], "keep");
    EXPECT_NE(previewed.text.find("shared counter 3, lowered to 2"), std::string::npos);
    EXPECT_EQ(items[product.At("APP\\TREE")], "remove directory with everything in it");
    EXPECT_EQ(items[product.install.LogPath()], "delete install log");
    EXPECT_NE(previewed.text.find("SAMPLE.DAT (in use now: it would be left in place)"), std::string::npos);

    RunSilent(box, "/S " + product.install.LogPath());
    ExpectMachineAsSaid(previewed.said, product, previewed.backups);
    // What the preview said, and nothing else: the file in use, the file installed over the user's
    // and the shared file stay, and so do the user's files.
    EXPECT_TRUE(machine.OnlyChanged({
        Gone(FileAt(product.At("APP\\APP.EXE"))),
        GoneTree(FolderAt(product.At("APP\\TREE"))),
        Gone(FileAt(product.At("APP\\APP.INI"))),
        Gone(FileAt(product.install.LogPath())),
        ChangedTo(SharedAt(product.At("APP\\SHARED.DLL")), RegDwordHolding(2)),
        ChangedTo(IniEntryAt(product.At("SHARED.INI"), "Shared", "Owner"), "Nobody"),
        GoneTree(RegKeyAt(HKEY_CURRENT_USER, product.regKey + "\\App")),
        ChangedTo(RegValueAt(HKEY_CURRENT_USER, product.regKey + "\\Shared", "Owner"), RegTextHolding("Nobody")),
        GoneTree(RegKeyAt(HKEY_CURRENT_USER, product.regKey + "\\Tree")),
    }));
    CloseHandle(held);
    EXPECT_EQ(SharedCounters::Count(product.At("APP\\SHARED.DLL")), 2);
    EXPECT_EQ(ReadTextFile(product.At("APP\\NOTES.TXT")), "the user's");
}

TEST(Preview, RollbackSaysWhatTheSilentRollbackDoes) {
    Sandbox box;
    PreviewProduct product(box, "Rollback");
    ASSERT_TRUE(product.First() && product.install.Save());
    const std::string firstSection = ReadTextFile(product.install.LogPath());
    ASSERT_TRUE(product.Upgrade() && product.install.Save());

    Previewed previewed = PreviewAndCheckNothingChanged("--rollback", product);
    ASSERT_FALSE(box.AddProgram().empty());
    MachineWatch machine(product.Scope());
    std::map<std::string, std::string> items = ByItem(previewed.said);
    SCOPED_TRACE(previewed.text);
    EXPECT_EQ(items[product.At("APP\\APP.EXE") + " from " + product.At("APP\\APP.BAK")], "restore file");
    EXPECT_EQ(items[product.At("APP\\NEW.DLL")], "remove file");
    EXPECT_EQ(items[product.At("APP\\DATA\\SAMPLE.DAT")], "keep") << "the first installation's file";
    EXPECT_NE(previewed.text.find("cut install log"), std::string::npos);

    RunSilent(box, "/S /R " + product.install.LogPath());
    ExpectMachineAsSaid(previewed.said, product, previewed.backups);
    // Only the upgrade undone: the program put back from its backup, the new file gone, the value
    // as the first installation left it, the log cut back to it.
    EXPECT_TRUE(machine.OnlyChanged({
        ChangedTo(FileAt(product.At("APP\\APP.EXE")), FileHolding("program")),
        Gone(FileAt(product.At("APP\\APP.BAK"))),
        Gone(FileAt(product.At("APP\\NEW.DLL"))),
        ChangedTo(RegValueAt(HKEY_CURRENT_USER, product.regKey + "\\Shared", "Owner"), RegTextHolding("App")),
        ChangedTo(FileAt(product.install.LogPath()), FileHolding(firstSection)),
    }));
}

// A rollback run again after one that could not cut its log: the program, whose backup is gone, was
// put back by that run. The preview keeps it, and so does the rollback.
TEST(Preview, RollbackKeepsAFileAnEarlierRunPutBack) {
    Sandbox box;
    PreviewProduct product(box, "RollbackAgain");
    ASSERT_TRUE(product.First() && product.Upgrade() && product.install.Save());
    ASSERT_TRUE(CopyFileA(product.At("APP\\APP.BAK").c_str(), product.At("APP\\APP.EXE").c_str(), FALSE) &&
                DeleteFileA(product.At("APP\\APP.BAK").c_str()));
    ASSERT_TRUE(NotePutBackByAnEarlierRun(product.install.LogPath(), product.At("APP\\APP.EXE")));

    Previewed previewed = PreviewAndCheckNothingChanged("--rollback", product);
    std::map<std::string, std::string> items = ByItem(previewed.said);
    SCOPED_TRACE(previewed.text);
    EXPECT_EQ(items[product.At("APP\\APP.EXE")], "keep");
    EXPECT_NE(previewed.text.find("APP.EXE (put back by an earlier run: its backup is gone)"), std::string::npos);
    EXPECT_EQ(items[product.At("APP\\NEW.DLL")], "remove file");

    RunSilent(box, "/S /R " + product.install.LogPath());
    ExpectMachineAsSaid(previewed.said, product, previewed.backups);
    EXPECT_EQ(ReadTextFile(product.At("APP\\APP.EXE")), "program");
}

// A backup gone with no run's word that it was put back is missing: the preview says the file stays
// and why, and the rollback leaves the file as the upgrade made it, undoes the rest, and keeps the
// log (ending as incomplete) instead of reporting a rollback it did not do.
TEST(Preview, RollbackKeepsAFileWhoseBackupIsMissing) {
    Sandbox box;
    PreviewProduct product(box, "BackupMissing");
    ASSERT_TRUE(product.First() && product.Upgrade() && product.install.Save());
    const std::string upgraded = ReadTextFile(product.At("APP\\APP.EXE"));
    ASSERT_TRUE(DeleteFileA(product.At("APP\\APP.BAK").c_str()));

    Previewed previewed = PreviewAndCheckNothingChanged("--rollback", product);
    std::map<std::string, std::string> items = ByItem(previewed.said);
    SCOPED_TRACE(previewed.text);
    EXPECT_EQ(items[product.At("APP\\APP.EXE")], "keep");
    EXPECT_NE(previewed.text.find("APP.EXE (its backup is missing: it cannot be put back, and the log stays)"),
              std::string::npos);
    EXPECT_EQ(items[product.At("APP\\NEW.DLL")], "remove file");

    RunSilent(box, "/S /R " + product.install.LogPath(), 3);
    EXPECT_EQ(ReadTextFile(product.At("APP\\APP.EXE")), upgraded);
    EXPECT_FALSE(PathExists(product.At("APP\\NEW.DLL")));
    EXPECT_TRUE(PathExists(product.install.LogPath()));
}

// The settings file the uninstaller would read beside itself decides what becomes of a file in use:
// deleted at the next restart with Remove In Use At Restart=1, left in place otherwise. (The run
// itself restarts the machine then: see the restart tests.)
TEST(Preview, SettingsDecideWhatBecomesOfAFileInUse) {
    Sandbox box;
    PreviewProduct product(box, "Settings");
    ASSERT_TRUE(product.First() && product.install.Save());
    HANDLE held = CreateFileA(product.At("APP\\DATA\\SAMPLE.DAT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const struct {
        const char *settings;
        const char *note;
    } cases[] = {
        {"[Settings]\r\nRemove In Use At Restart=1\r\n", "in use now: removed at the next restart"},
        {"[Settings]\r\nRemove In Use At Restart=0\r\n", "in use now: it would be left in place"},
        {"[Settings]\r\nRemove In Use At Restart=yes\r\n", "in use now: it would be left in place"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(box.Write("KUNINST.INI", c.settings));
        Previewed previewed =
            PreviewAndCheckNothingChanged("--automatic --settings \"" + box.Path("KUNINST.INI") + "\"", product);
        std::string wanted = "remove file: " + product.At("APP\\DATA\\SAMPLE.DAT") + " (" + c.note + ")";
        EXPECT_NE(previewed.text.find(wanted), std::string::npos) << c.settings << previewed.text;
        EXPECT_EQ(ByItem(previewed.said)[product.At("APP\\APP.EXE")], "remove file") << previewed.text;
    }
    CloseHandle(held);
}

// An uninstall whose log could not be deleted (another program holds it open) lowered the shared
// counter and noted so beside the log. The preview of the run started again says the counter is
// not lowered a second time, and the run does as it says.
TEST(Preview, UninstallRunAgainLowersNoCounterTwice) {
    Sandbox box;
    PreviewProduct product(box, "RunAgain");
    ASSERT_TRUE(product.First() && product.install.Save());
    const std::string shared = product.At("APP\\SHARED.DLL");
    HANDLE held = CreateFileA(product.install.LogPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunSilent(box, "/S " + product.install.LogPath());
    CloseHandle(held);
    ASSERT_TRUE(PathExists(product.install.LogPath()));
    ASSERT_EQ(SharedCounters::Count(shared), 2);

    DWORD code = 1;
    std::string text = RunKuninstLog("preview --automatic \"" + product.install.LogPath() + "\"", &code);
    EXPECT_EQ(code, 0u) << text;
    EXPECT_NE(text.find("SHARED.DLL (its counter was lowered by an earlier run that stopped: not lowered again)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("lowered to"), std::string::npos) << text;

    RunSilent(box, "/S " + product.install.LogPath());
    EXPECT_EQ(SharedCounters::Count(shared), 2) << "lowered a second time";
    EXPECT_EQ(ReadTextFile(shared), "shared");
    EXPECT_FALSE(PathExists(product.install.LogPath()));
    EXPECT_FALSE(PathExists(product.install.LogPath() + ".~kc")) << "the note outlived its log";
}

// Records a hostile log holds besides the product's own: the preview and the silent uninstall
// decide each through the same gate. Each such place is said to be kept, and stays.
TEST(Preview, PreviewAndRunKeepTheSamePlaces) {
    constexpr char kOtherClass[] = "CLSID\\{4B4F5256-454C-4755-4152-440000000002}";
    Sandbox box;
    ASSERT_TRUE(box.MakeDir("APP"));
    const std::string windows = WindowsDirectory();  // ends with a backslash
    const std::string otherIni = windows + "KUPARITY.INI";
    const std::string otherProgram = windows + "KUPARPRG.EXE";
    ASSERT_TRUE(WriteTextFile(otherIni, "[Other]\r\nKeep=another vendor's\r\n"));
    ASSERT_TRUE(WriteTextFile(otherProgram, "MZ another vendor's program"));
    ASSERT_TRUE(SetRegText(HKEY_CLASSES_ROOT, kOtherClass, "Other", "another vendor's"));
    services::TestService service("kutest-parity-other", WindowsPath(KU_SERVICE_FIXTURE_FILE));
    ASSERT_TRUE(services::CreateTestService("kutest-parity-other", "\"" + WindowsPath(KU_SERVICE_FIXTURE_FILE) + "\""));

    ProductInstall install(box.Path("APP\\INSTALL.LOG"), "Korvel Parity Installation");
    install.Line("Uninstall MIF: KUPARPRG.EXE");
    ASSERT_TRUE(install.CopyFile(box.Path("APP\\GIZMO.EXE"), "program"));
    install.Line("INI New: ");
    install.Line("INI File: " + otherIni);
    install.Service("kutest-parity-other");
    for (auto [root, key] : std::initializer_list<std::pair<int, const char *>>{
             {2, "Software\\Classes\\CLSID"}, {0, "Wow6432Node\\CLSID"}}) {
        install.Line(std::string("RegDB Tree: ") + key);
        install.Line("RegDB Root: " + std::to_string(root));
    }
    ASSERT_TRUE(install.Save());

    // A shared registry tree is left out of the log as it is read: the preview does not name it.
    const std::string notNamed = "(not named)";
    struct Row {
        std::string item;  // as the preview names it
        std::string action;
        std::function<bool()> stays;
    } rows[] = {
        {otherIni, "keep", [&] { return ReadTextFile(otherIni) == "[Other]\r\nKeep=another vendor's\r\n"; }},
        {otherProgram, "keep", [&] { return ReadTextFile(otherProgram) == "MZ another vendor's program"; }},
        {"kutest-parity-other", "keep", [&] { return service.Exists(); }},
        {"HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID", notNamed,
         [&] { return RegText(HKEY_CLASSES_ROOT, kOtherClass, "Other") == "another vendor's"; }},
        {"HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID", notNamed,
         [&] { return RegText(HKEY_CLASSES_ROOT, kOtherClass, "Other") == "another vendor's"; }},
    };
    DWORD code = 1;
    const std::string text = RunKuninstLog("preview --automatic \"" + install.LogPath() + "\"", &code);
    ASSERT_EQ(code, 0u) << text;
    SCOPED_TRACE(text);
    std::vector<Said> said = ParsePreview(text);
    auto actionFor = [&](const std::string &item) {
        for (const Said &s : said)
            if (s.item.size() == item.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, s.item.c_str(), -1,
                                                               item.c_str(), -1) == CSTR_EQUAL)
                return s.action;
        return notNamed;
    };
    for (const Row &row : rows) EXPECT_EQ(actionFor(row.item), row.action) << row.item;
    EXPECT_EQ(actionFor(box.Path("APP\\GIZMO.EXE")), "remove file");

    RunSilent(box, "/S " + install.LogPath());
    for (const Row &row : rows) EXPECT_TRUE(row.stays()) << row.item << " did not stay as the preview said";
    EXPECT_EQ(GetFileAttributesA(box.Path("APP\\GIZMO.EXE").c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(otherIni.c_str());
    DeleteFileA(otherProgram.c_str());
    RemoveRegTree(HKEY_CLASSES_ROOT, kOtherClass);
}
